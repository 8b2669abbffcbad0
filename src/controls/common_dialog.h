#pragma once

#include "file_filter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace controls {

// The common dialog: no visible presence of its own; writing `Action` 1 shows the Open dialog.
// Each setter returns 0 or an error number, as the write of that member would raise it, so
// that a caller can trap the errors of exactly the writes it chooses.
//
// Threads: GUI thread only. setAction(1) blocks in the dialog's modal event loop until the
// user closes it. The dialog's parent is the window of the nearest widget among this object's
// parents.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    // Dispatch identifiers of the members.
    enum class Member : int {
        FileName = 1,     // fileName()
        Filter = 3,       // setFilter(), filter()
        FilterIndex = 23, // setFilterIndex(), filterIndex()
        Action = 26,      // setAction()
        FileTitle = 29,   // fileTitle()
    };
    // What the setters return.
    enum Error : int {
        NoError = 0,
        InvalidPropertyValue = 380, // a malformed filter or an action this dialog cannot show
        Cancelled = 32755,          // the user closed the dialog without choosing a file
    };
    enum Action : int { ShowOpen = 1 };

    // What the Open dialog would show.
    struct OpenRequest {
        QString title;             // "Open"
        QList<FileFilter> filters; // in the order written
        int selectedFilter = 0;    // index into `filters` (0-based)
        QWidget* parent = nullptr;
    };
    // Shows the request modally; returns the chosen file's full path, or nothing for a cancel.
    using Presenter = std::function<std::optional<QString>(const OpenRequest&)>;

    // Process-wide: tests answer every dialog through it. Returns the presenter it replaces;
    // an empty function restores the real one, a QFileDialog.
    static Presenter setPresenter(Presenter presenter);

    explicit CommonDialog(QObject* parent = nullptr);

    // "description|pattern|...". A malformed string (an odd number of parts) is refused with
    // InvalidPropertyValue and the filter stays as it was.
    int setFilter(const QString& filter);
    QString filter() const { return m_filter; }

    // 1-based; a value outside the filters selects the first when the dialog shows.
    int setFilterIndex(int index);
    int filterIndex() const { return m_filterIndex; }

    // ShowOpen shows the Open dialog and returns when it closes: 0 with fileName() and
    // fileTitle() set to the chosen file, or Cancelled with both as they were. Any other
    // action is refused with InvalidPropertyValue.
    int setAction(int action);

    QString fileName() const { return m_fileName; }   // full path
    QString fileTitle() const { return m_fileTitle; } // the name without its folder

private:
    QWidget* parentWindow() const;

    QString m_filter;
    QList<FileFilter> m_filters;
    int m_filterIndex = 0;
    QString m_fileName;
    QString m_fileTitle;
};

} // namespace controls
