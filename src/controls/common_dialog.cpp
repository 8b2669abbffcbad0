/*
 * Holds the common dialog's properties and shows the Open dialog when setAction(ShowOpen) is
 * written. setFilter parses the filter and keeps its pairs, and setFilterIndex stores the 1-based
 * choice. setAction builds an OpenRequest from them, hands it to the test presenter if one is set
 * or else to runOpenFileDialog, and then records the chosen path and file name. The presenter is
 * one function-local static shared by every instance.
 */
#include "common_dialog.h"

#include "open_file_dialog.h"

#include <QFileInfo>
#include <QWidget>

#include <utility>

namespace controls {

namespace {

CommonDialog::Presenter& presenter() {
    static CommonDialog::Presenter current;
    return current;
}

} // namespace

CommonDialog::Presenter CommonDialog::setPresenter(Presenter replacement) {
    return std::exchange(presenter(), std::move(replacement));
}

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {}

int CommonDialog::setFilter(const QString& filter) {
    std::optional<QList<FileFilter>> filters = parseFilter(filter);
    if (!filters)
        return InvalidPropertyValue;
    m_filter = filter;
    m_filters = std::move(*filters);
    return NoError;
}

int CommonDialog::setFilterIndex(int index) {
    m_filterIndex = index;
    return NoError;
}

int CommonDialog::setAction(int action) {
    if (action != ShowOpen)
        return InvalidPropertyValue;
    OpenRequest request;
    request.title = QStringLiteral("Open");
    request.filters = m_filters;
    // Converts the 1-based index to 0-based: with two filters, index 2 selects 1, while 0 or 3
    // selects 0.
    const bool inRange = m_filterIndex >= 1 && m_filterIndex <= m_filters.size();
    request.selectedFilter = inRange ? m_filterIndex - 1 : 0;
    request.parent = parentWindow();

    const std::optional<QString> chosen =
        presenter() ? presenter()(request) : runOpenFileDialog(request);
    if (!chosen)
        return Cancelled;
    m_fileName = *chosen;
    m_fileTitle = QFileInfo(*chosen).fileName();
    return NoError;
}

QWidget* CommonDialog::parentWindow() const {
    for (QObject* object = parent(); object; object = object->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window();
    }
    return nullptr;
}

} // namespace controls
