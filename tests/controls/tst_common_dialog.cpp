/*
 * Tests how CommonDialog splits its stored filter and runs its Open action. Most tests install an
 * Answering object, which records each OpenRequest and returns a fixed answer, so
 * setAction(ShowOpen) shows no window at all. The last test sets no presenter, so a real
 * QFileDialog appears; a polling timer finds it inside its modal loop, reads it and answers it by
 * typing. Setters and setAction return an error number, with 0 meaning success. Descriptions keep
 * their spaces as written, patterns are trimmed, and patterns match regardless of letter case.
 */
#include "controls/common_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using controls::CommonDialog;
using controls::FileFilter;

namespace {

// The players' three filters, as stored.
const QString waveFilter = QStringLiteral("All Files (*.*) | *.* |Wav Files (*.wav)|*.wav");
// Its description says (*.*) while its pattern is *.MID; the real-dialog test relies on the
// pattern, not the description, deciding what is offered.
const QString midiFilter = QStringLiteral("All Files (*.*) | *.* |MIDI Files (*.*)|*.MID");
// Unlike the wave filter, the spaces here sit after the bar, so the second description starts with
// a space while the pattern " *.* " is still trimmed to "*.*".
const QString aviFilter = QStringLiteral("All Files (*.*)| *.* | Movie AVI Files (*.avi)|*.avi");

using Filters = QList<FileFilter>;

// Answers every dialog with `answer` and keeps what it was asked.
struct Answering {
    std::optional<QString> answer;
    QList<CommonDialog::OpenRequest> asked;
    // The presenter that was in place before; the destructor puts it back, so nested Answering
    // objects undo their presenters in reverse order.
    CommonDialog::Presenter previous;

    explicit Answering(std::optional<QString> chosen) : answer(std::move(chosen)) {
        // The presenter captures `this`, so the object must stay alive and in place while any
        // dialog is asked through it.
        previous = CommonDialog::setPresenter([this](const CommonDialog::OpenRequest& request) {
            asked.append(request);
            return answer;
        });
    }
    ~Answering() { CommonDialog::setPresenter(previous); }
};

// Creates an empty file. If opening fails, QVERIFY marks the test failed but returns only from
// this helper.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestCommonDialog : public QObject {
    Q_OBJECT
private slots:
    void splitsFilters_data();
    void splitsFilters();
    void refusesMalformedFilter();
    void patternsIgnoreLetterCase_data();
    void patternsIgnoreLetterCase();
    void showsOpenDialogWithSelectedFilter_data();
    void showsOpenDialogWithSelectedFilter();
    void cancelIsAnErrorOfAction();
    void refusesOtherActions();
    void realDialogOffersDescriptionsAndSelectsByPattern_data();
    void realDialogOffersDescriptionsAndSelectsByPattern();
};

void TestCommonDialog::splitsFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Filters>("pairs");
    const QStringList all{QStringLiteral("*.*")};
    // Expected pairs keep each description's spaces exactly, such as the trailing space in "All
    // Files (*.*) ", while " *.* " becomes "*.*".
    QTest::newRow("wave") << waveFilter
                          << Filters{{"All Files (*.*) ", all}, {"Wav Files (*.wav)", {"*.wav"}}};
    QTest::newRow("MIDI") << midiFilter
                          << Filters{{"All Files (*.*) ", all}, {"MIDI Files (*.*)", {"*.MID"}}};
    QTest::newRow("AVI") << aviFilter
                         << Filters{{"All Files (*.*)", all},
                                    {" Movie AVI Files (*.avi)", {"*.avi"}}};
    // Several patterns for one description are separated by "; " and come back as separate list
    // entries.
    QTest::newRow("several patterns")
        << QStringLiteral("Sound|*.wav; *.mid") << Filters{{"Sound", {"*.wav", "*.mid"}}};
    // An empty filter is accepted and yields no pairs at all.
    QTest::newRow("empty") << QString() << Filters{};
}

void TestCommonDialog::splitsFilters() {
    QFETCH(QString, filter);
    QFETCH(Filters, pairs);
    Answering presenter(QStringLiteral("/tmp/x"));
    CommonDialog dialog;
    // The pairs can only be seen through the request the presenter receives, so setAction has to
    // run after setFilter.
    QCOMPARE(dialog.setFilter(filter), 0);
    // filter() returns the text exactly as it was set, not a form rebuilt from the pairs.
    QCOMPARE(dialog.filter(), filter);
    QCOMPARE(dialog.setAction(CommonDialog::ShowOpen), 0);
    QCOMPARE(presenter.asked.size(), 1);
    QCOMPARE(presenter.asked[0].filters, pairs);
}

void TestCommonDialog::refusesMalformedFilter() {
    CommonDialog dialog;
    QCOMPARE(dialog.setFilter(waveFilter), 0);
    // Three fields leave the last description without a pattern; the text is refused and the
    // earlier filter stays in place.
    QCOMPARE(dialog.setFilter(QStringLiteral("Wav Files|*.wav|All Files")),
             int(CommonDialog::InvalidPropertyValue));
    QCOMPARE(dialog.filter(), waveFilter);
}

void TestCommonDialog::patternsIgnoreLetterCase_data() {
    QTest::addColumn<QString>("filter");
    // A zero-based index into the parsed pairs: 0 is "All Files", 1 is the named type.
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("offered");
    QTest::newRow("MIDI, lower case") << midiFilter << 1 << "song.mid" << true;
    QTest::newRow("MIDI, upper case") << midiFilter << 1 << "SONG.MID" << true;
    QTest::newRow("MIDI, a wave") << midiFilter << 1 << "song.wav" << false;
    QTest::newRow("wave, upper case") << waveFilter << 1 << "TONE.WAV" << true;
    // "tone.wave" is not offered, so *.wav has to match the whole name, not just its beginning.
    QTest::newRow("wave, a longer extension") << waveFilter << 1 << "tone.wave" << false;
    QTest::newRow("AVI, mixed case") << aviFilter << 1 << "Movie.Avi" << true;
    // "*.*" also matches a name with no dot in it.
    QTest::newRow("all files, no extension") << waveFilter << 0 << "README" << true;
    QTest::newRow("all files, any extension") << aviFilter << 0 << "song.MID" << true;
}

void TestCommonDialog::patternsIgnoreLetterCase() {
    QFETCH(QString, filter);
    QFETCH(int, pair);
    QFETCH(QString, name);
    QFETCH(bool, offered);
    // Parses without any dialog. A malformed filter would give nullopt, which the QVERIFY below
    // catches.
    const std::optional<Filters> pairs = controls::parseFilter(filter);
    QVERIFY(pairs);
    QCOMPARE(pairs->at(pair).matches(name), offered);
}

void TestCommonDialog::showsOpenDialogWithSelectedFilter_data() {
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<int>("selected");
    // filterIndex counts pairs from 1 while selectedFilter counts from 0: 2 selects index 1. An
    // index past the last pair (3) or one never set (0) falls back to the first pair.
    QTest::newRow("the second pair") << 2 << 1;
    QTest::newRow("the first pair") << 1 << 0;
    QTest::newRow("past the last: the first") << 3 << 0;
    QTest::newRow("never set: the first") << 0 << 0;
}

void TestCommonDialog::showsOpenDialogWithSelectedFilter() {
    QFETCH(int, filterIndex);
    QFETCH(int, selected);
    Answering presenter(QStringLiteral("/media/music/Tone.wav"));
    QWidget window;
    // The control's parent is a child widget, yet the request is expected to name the top-level
    // window as its parent.
    auto* holder = new QWidget(&window);
    CommonDialog dialog(holder);
    QCOMPARE(dialog.setFilter(waveFilter), 0);
    QCOMPARE(dialog.setFilterIndex(filterIndex), 0);

    QCOMPARE(dialog.setAction(CommonDialog::ShowOpen), 0);
    QCOMPARE(presenter.asked.size(), 1);
    const CommonDialog::OpenRequest& request = presenter.asked[0];
    QCOMPARE(request.title, QStringLiteral("Open"));
    QCOMPARE(request.selectedFilter, selected);
    QCOMPARE(request.parent, &window);
    QCOMPARE(dialog.fileName(), QStringLiteral("/media/music/Tone.wav"));
    // fileTitle is the last part of the chosen path.
    QCOMPARE(dialog.fileTitle(), QStringLiteral("Tone.wav"));
}

void TestCommonDialog::cancelIsAnErrorOfAction() {
    CommonDialog dialog;
    QCOMPARE(dialog.setFilter(midiFilter), 0);
    {
        // This inner scope restores the earlier presenter before the cancelling one is installed.
        Answering chosen(QStringLiteral("/songs/first.mid"));
        QCOMPARE(dialog.setAction(CommonDialog::ShowOpen), 0);
    }
    Answering cancelled(std::nullopt);
    QCOMPARE(dialog.setAction(CommonDialog::ShowOpen), int(CommonDialog::Cancelled));
    // Pins the numeric value of Cancelled, since callers see only the number.
    QCOMPARE(int(CommonDialog::Cancelled), 32755);
    QCOMPARE(cancelled.asked.size(), 1);
    // A cancel keeps the earlier choice.
    QCOMPARE(dialog.fileName(), QStringLiteral("/songs/first.mid"));
    QCOMPARE(dialog.fileTitle(), QStringLiteral("first.mid"));
}

void TestCommonDialog::refusesOtherActions() {
    Answering presenter(QStringLiteral("/tmp/x"));
    CommonDialog dialog;
    // Only ShowOpen is accepted here: both other values are refused, no dialog is asked for, and
    // fileName stays empty.
    QCOMPARE(dialog.setAction(2), int(CommonDialog::InvalidPropertyValue));
    QCOMPARE(dialog.setAction(0), int(CommonDialog::InvalidPropertyValue));
    QVERIFY(presenter.asked.isEmpty());
    QCOMPARE(dialog.fileName(), QString());
}

// What the shown Open dialog offers, read as the user would see it.
struct Shown {
    QString title;
    QStringList filters;
    // Stays -1 if inspect fails before it reads the combo box.
    int selected = -1;
    // Sorted case-sensitively, so upper-case names come first: "SONG2.MID" before "song.mid".
    QStringList files; // in `folder`, under the selected filter
};

void inspect(QFileDialog* dialog, const QString& folder, Shown* shown) {
    shown->title = dialog->windowTitle();
    // These object names belong to Qt's widget-based file dialog. A native dialog has no such
    // children, and the QVERIFY would fail.
    const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo);
    for (int i = 0; i < combo->count(); ++i)
        shown->filters.append(combo->itemText(i));
    shown->selected = combo->currentIndex();

    dialog->setDirectory(folder);
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(dialog->proxyModel());
    QVERIFY(proxy);
    auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QVERIFY(model);
    auto offered = [&] {
        QStringList names;
        // The folder's index is mapped through the proxy, so only the names the selected filter
        // lets through are counted.
        const QModelIndex root = proxy->mapFromSource(model->index(folder));
        for (int row = 0; row < proxy->rowCount(root); ++row)
            names.append(proxy->index(row, 0, root).data().toString());
        names.sort();
        return names;
    };
    // The model reads the folder in a thread of its own.
    QTRY_VERIFY(!offered().isEmpty());
    shown->files = offered();
}

void TestCommonDialog::realDialogOffersDescriptionsAndSelectsByPattern_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("a file it offers") << "SONG2.MID";
    // Handed over all the same: the device that opens it says it cannot.
    QTest::newRow("a name that does not exist") << "Missing.mid";
}

// Drives the real QFileDialog: its title, its filters as written, the selected pair, the files
// it offers under that pair (letter case ignored), then takes the name the user types.
void TestCommonDialog::realDialogOffersDescriptionsAndSelectsByPattern() {
    QFETCH(QString, typed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    // tone.wav must be hidden by the *.MID pattern, while both spellings of the MIDI extension are
    // offered.
    for (const char* name : {"song.mid", "SONG2.MID", "tone.wav"})
        touch(dir.filePath(QLatin1String(name)));
    const QString chosen = dir.filePath(typed);

    QWidget window;
    CommonDialog dialog(&window);
    QCOMPARE(dialog.setFilter(midiFilter), 0);
    // Index 2 selects the second pair, so the combo box is expected at index 1.
    QCOMPARE(dialog.setFilterIndex(2), 0);

    Shown shown;
    // Answers the dialog once its modal loop runs: it is built before it is shown.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!open)
            return;
        poll.stop();
        inspect(open, folder.path(), &shown);
        // Rejecting lets setAction return, so the test ends with the failure already recorded
        // instead of waiting forever.
        if (QTest::currentTestFailed()) {
            open->reject();
            return;
        }
        // As the user does: types the name and presses Enter.
        auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            open->reject();
            QFAIL("the dialog has no file name box");
        }
        // A refused name leaves the dialog open, perhaps under a warning of its own: close
        // both, so that the checks below fail rather than hang.
        QTimer::singleShot(1000, open, [open] {
            if (QWidget* warning = QApplication::activeModalWidget(); warning != open)
                warning->close();
            open->reject();
        });
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(10);
    // This call returns only after the timer's handler has closed or answered the dialog.
    const int error = dialog.setAction(CommonDialog::ShowOpen);

    QCOMPARE(shown.title, QStringLiteral("Open"));
    QCOMPARE(shown.filters, (QStringList{"All Files (*.*) ", "MIDI Files (*.*)"}));
    QCOMPARE(shown.selected, 1);
    QCOMPARE(shown.files, (QStringList{"SONG2.MID", "song.mid"}));
    // Even the name that does not exist comes back with error 0 and becomes fileName.
    QCOMPARE(error, 0);
    QCOMPARE(dialog.fileName(), chosen);
    QCOMPARE(dialog.fileTitle(), typed);
}

QTEST_MAIN(TestCommonDialog)
#include "tst_common_dialog.moc"
