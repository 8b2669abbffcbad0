#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace controls {

// One description-and-patterns pair of a file dialog's filter.
struct FileFilter {
    QString description;  // shown exactly as written, blanks kept
    QStringList patterns; // trimmed wildcards, e.g. "*.wav"

    // Whether a file named `fileName` (no folder) is offered. Letter case is ignored and
    // "*.*" matches every name, as on the platform the suite comes from.
    bool matches(const QString& fileName) const;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Splits "description|pattern|description|pattern..."; a pattern part may hold several
// patterns separated by ";". Blanks around the bars are kept in descriptions and trimmed from
// patterns. Empty text gives no pairs; an odd number of parts gives nothing.
std::optional<QList<FileFilter>> parseFilter(const QString& filter);

} // namespace controls
