#include "open_file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace controls {

namespace {

// Offers folders and the files that the selected filter matches. QFileDialog's own name
// filtering would read patterns out of the description text (mangling "All Files (*.*) ") and
// follow the platform's letter case; this model does the selecting instead.
class PatternModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void select(const FileFilter* filter) {
        m_filter = filter;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!m_filter || !files || files->isDir(index))
            return true;
        return m_filter->matches(files->fileName(index));
    }

private:
    const FileFilter* m_filter = nullptr;
};

// The dialog's own name filters all pass every file ("(*)"); the combo box then shows each
// description as written. Numbered so that no two are equal.
QStringList passThroughFilters(qsizetype count) {
    QStringList filters;
    for (qsizetype i = 0; i < count; ++i)
        filters.append(QStringLiteral("%1 (*)").arg(i + 1));
    return filters;
}

} // namespace

std::optional<QString> runOpenFileDialog(const CommonDialog::OpenRequest& request) {
    QFileDialog dialog(request.parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any typed name is handed over, one that does not exist among them: the device that
    // opens it is the one to say it cannot.
    dialog.setFileMode(QFileDialog::AnyFile);
    auto* model = new PatternModel(&dialog);
    dialog.setProxyModel(model);

    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(passThroughFilters(request.filters.size()));
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (combo) {
            for (int i = 0; i < request.filters.size(); ++i)
                combo->setItemText(i, request.filters[i].description);
            QObject::connect(combo, &QComboBox::currentIndexChanged, model, [&](int index) {
                const bool valid = index >= 0 && index < request.filters.size();
                model->select(valid ? &request.filters[index] : nullptr);
            });
            combo->setCurrentIndex(request.selectedFilter);
        }
        model->select(&request.filters[request.selectedFilter]);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace controls
