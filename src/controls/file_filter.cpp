/*
 * Turns a file dialog's filter string into description and pattern pairs and tests file names
 * against them. parseFilter splits on bars into alternating descriptions and pattern lists, then
 * splits each list on semicolons and trims each pattern. FileFilter::matches accepts a name when
 * any one of its patterns matches, ignoring letter case.
 */
#include "file_filter.h"

#include <QRegularExpression>

namespace controls {

namespace {

bool matchesPattern(const QString& pattern, const QString& fileName) {
    if (pattern == QLatin1String("*.*"))
        return true; // also names without an extension
    // Qt's wildcard conversion anchors the pattern to the whole name, so "*.wav" matches
    // "Song.WAV" but not "song.wav.bak".
    const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
    return wildcard.match(fileName).hasMatch();
}

} // namespace

bool FileFilter::matches(const QString& fileName) const {
    for (const QString& pattern : patterns) {
        if (matchesPattern(pattern, fileName))
            return true;
    }
    return false;
}

std::optional<QList<FileFilter>> parseFilter(const QString& filter) {
    if (filter.isEmpty())
        return QList<FileFilter>();
    const QStringList parts = filter.split(QLatin1Char('|'));
    // For example, "Wave|*.wav|All" has three parts and is refused.
    if (parts.size() % 2 != 0)
        return std::nullopt;
    QList<FileFilter> pairs;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        }
        pairs.append({parts[i], patterns});
    }
    return pairs;
}

} // namespace controls
