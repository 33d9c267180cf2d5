// Program files as a user meets them: the save question before New, Open and closing, saving
// to places that refuse it, text encodings, and files that are not programs. Every message box
// and file dialog is answered through the main window's seams.
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>

#include "app/main_window.h"
#include "app/program_file.h"
#include "app/splash_window.h"
#include "run/qt/run_window.h"
#include "views/code_editor.h"

#include "window_driver.h"

using namespace corvane;

namespace {

// When the file cannot be opened the result is the placeholder "<unreadable>" rather than an empty
// array, so a comparison with expected bytes fails visibly.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Opening WriteOnly truncates an existing file. The result is true only when the file opened and
// every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small tmpfs mounted for one test, to have a full disk or a read-only folder at hand.
class ScratchMount {
public:
    // Creates the folder if needed and mounts a tmpfs over it with the given options, such as
    // size=64k. Mounting needs privileges, and on failure mounted() stays false so the test can
    // skip.
    ScratchMount(const QString& path, const char* options) : m_path(path) {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, options) == 0;
    }
    // Unmounting discards everything written to the tmpfs.
    ~ScratchMount() {
        if (m_mounted) ::umount(m_path.toLocal8Bit().constData());
    }
    bool mounted() const { return m_mounted; }
    // MS_REMOUNT with MS_RDONLY keeps the files already written but refuses any further write;
    // mounted() then reports whether the remount succeeded.
    void remountReadOnly() {
        m_mounted = ::mount("tmpfs", m_path.toLocal8Bit().constData(), "tmpfs",
                            MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

// ScriptedUser supplies the script these tests use. Answers and chosen file names are queued
// before an action, and afterwards the message boxes and file dialogs it recorded are checked.
class FilesTest : public QObject, ScriptedUser {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newAsksBeforeDiscarding_data();
    void newAsksBeforeDiscarding();
    void saveUntitledWithCancelledDialog();
    void saveAsWithCancelledDialogKeepsTheName();
    void openResetsTheMachineAndRefusesNonPrograms_data();
    void openResetsTheMachineAndRefusesNonPrograms();
    void programShapeLimits_data();
    void programShapeLimits();
    void encodingsSurviveARoundTrip_data();
    void encodingsSurviveARoundTrip();
    void failedSavesKeepTextAndFile_data();
    void failedSavesKeepTextAndFile();
    void fileReplacedWhileOpen();
    void commandLineNameOfANewFile();
    void closingAsksFirst();
    void openNameTypedWithoutExtension_data();
    void openNameTypedWithoutExtension();
    void assemblingKeepsEveryCharacter_data();
    void assemblingKeepsEveryCharacter();
    void exportWritesEachFormat_data();
    void exportWritesEachFormat();
    void exportOfABrokenProgramAsksForNoFile();

private:
    // Both branches of the conditional pass an empty name for an empty file, which starts an
    // untitled program.
    void startUp(const QString& file = QString()) {
        QVERIFY(window->StartUp(CORVANE_INSTSET_PATH, file.isEmpty() ? QString() : file));
        if (window->frmSplash()) window->frmSplash()->hide();
    }
    // Return is pressed between pieces but not after the last one, so "NOP\n" types NOP then
    // Return, while "NOP" leaves no line break.
    void type(const QString& text) {
        window->txtCode()->setFocus();
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(window->txtCode(), Qt::Key_Return);
            QTest::keyClicks(window->txtCode(), lines[i]);
        }
    }
    QString text() const { return window->txtCode()->toPlainText(); }
    MachineState& m() { return window->machine(); }

    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

// ClearScript empties the queued answers and the records of the previous test before a fresh
// window is wired to the script by AnswerFor.
void FilesTest::init() {
    ClearScript();
    window = std::make_unique<MainWindow>();
    AnswerFor(*window);
}

void FilesTest::cleanup() {
    if (window) window->machine().Modified = false; // nothing to ask when the window goes
    window.reset();
}

void FilesTest::newAsksBeforeDiscarding_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // answer of the save dialog, when it is asked
    QTest::addColumn<bool>("discarded");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("no") << int(QMessageBox::No) << QString() << true;
    // Yes with a cancelled name dialog saves nothing, so nothing may be discarded.
    QTest::newRow("yes_dialog_cancelled") << int(QMessageBox::Yes) << QString() << false;
    QTest::newRow("yes_saved") << int(QMessageBox::Yes) << QString("kept.85") << true;
}

// The test types text and pokes memory at 0x2000, then calls New. It checks the save question,
// whether the text and memory were discarded, the Modified flag and the window title.
void FilesTest::newAsksBeforeDiscarding() {
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, discarded);
    startUp();
    type("MVI A,5");
    // Memory shows whether New reset the machine: 0x42 stays only when nothing was discarded.
    m().Memory[0x2000] = 0x42;
    answers << QMessageBox::StandardButton(answer);
    // A file is queued only for yes_saved; with nothing queued the save dialog counts as
    // cancelled.
    if (!saveAs.isEmpty()) chosenFiles << dir.filePath(saveAs);

    window->document().New();

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Save changes ?"));
    QCOMPARE(messages[0].text, QStringLiteral("Save changes to the current program ?"));
    QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(text().isEmpty(), discarded);
    QCOMPARE(m().Modified, !discarded);
    QCOMPARE(int(m().Memory[0x2000]), discarded ? 0 : 0x42);
    // The title reads untitled in every row: either nothing was saved, or New replaced the saved
    // program.
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvane - [untitled]"));
    // The typed text had no line break, so the file holds none either.
    if (!saveAs.isEmpty()) QCOMPARE(FileBytes(dir.filePath(saveAs)), QByteArray("MVI A,5"));

    // Without changes New asks nothing.
    messages.clear();
    // Only a discarded program leaves nothing modified; in the other rows New would ask again.
    if (discarded) {
        window->document().New();
        QVERIFY(messages.isEmpty());
    }
}

void FilesTest::saveUntitledWithCancelledDialog() {
    startUp();
    type("NOP");
    // An untitled program has no name to save under, so Save opens the name dialog, which is
    // cancelled here. Save then returns false with no message box, and the program stays modified.
    QVERIFY(!window->document().Save());
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, QStringLiteral("Save 8085 code as"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvane - [untitled]"));
    QVERIFY(m().Modified);
    QVERIFY(messages.isEmpty());
}

void FilesTest::saveAsWithCancelledDialogKeepsTheName() {
    const QString path = dir.filePath("first.85");
    QVERIFY(WriteFile(path, "HLT\r\n"));
    startUp(path);
    // The cursor starts at the top of the file, so this puts NOP and a line break before the
    // existing HLT.
    type("NOP\n");
    QVERIFY(!window->document().SaveAs());
    QCOMPARE(window->windowTitle(), "Corvane - [" + path + "]");
    QVERIFY(m().Modified);
    // Save then writes to the same file, CR LF line ends.
    QVERIFY(window->document().Save());
    QCOMPARE(FileBytes(path), QByteArray("NOP\r\nHLT\r\n"));
    QVERIFY(!m().Modified);
}

void FilesTest::openResetsTheMachineAndRefusesNonPrograms_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("program") << QByteArray("MVI A,1\nHLT\n") << true;
    // The length is given because the bytes contain zeros; built from a plain C string the array
    // would stop at the first one.
    QTest::newRow("binary") << QByteArray("MZ\x90\0\x03\0\0\0", 8) << false;
    // 17 MiB of semicolons, refused for its size alone.
    QTest::newRow("too_large") << QByteArray(17 * 1024 * 1024, ';') << false;
    // A named pipe would wait for a writer for ever.
    QTest::newRow("named_pipe") << QByteArray("<fifo>") << false;
    QTest::newRow("line_too_long")
        << "NOP\r\n" + QByteArray(kMaxProgramLineChars + 1, ';') << false;
    // One empty line more than the most lines allowed.
    QTest::newRow("too_many_lines") << QByteArray("\r\n").repeated(kMaxProgramLines + 1) << false;
}

void FilesTest::openResetsTheMachineAndRefusesNonPrograms() {
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    const QString path = dir.filePath("chosen.85");
    QFile::remove(path);
    // The "<fifo>" row creates a named pipe, readable and writable by the owner only, in place of
    // a regular file.
    if (content == "<fifo>")
        QVERIFY(::mkfifo(path.toLocal8Bit().constData(), 0600) == 0);
    else
        QVERIFY(WriteFile(path, content));
    startUp();
    type("NOP");
    answers << QMessageBox::No; // discard the typed text
    m().Memory[0x1234] = 0x99;
    // The PC and the byte at 0x1234 are set so that a successful open can be seen resetting them,
    // to 0x1000 and 0.
    m().PC = 0x2000;
    chosenFiles << path;

    window->document().Open();

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, QStringLiteral("Open 8085 code file"));
    if (opens) {
        // The file's LF line ends come through as they are.
        QCOMPARE(text(), QStringLiteral("MVI A,1\nHLT\n"));
        QCOMPARE(window->windowTitle(), "Corvane - [" + path + "]");
        QCOMPARE(int(m().Memory[0x1234]), 0);
        QCOMPARE(int(m().PC), 0x1000);
        QVERIFY(m().NeedsCompile);
        QVERIFY(!m().Modified);
    } else {
        QCOMPARE(messages.size(), 2); // the save question, then the refusal with its reason
        QVERIFY(messages[1].text.contains(path));
        QCOMPARE(text(), QStringLiteral("NOP"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Corvane - [untitled]"));
        QCOMPARE(int(m().Memory[0x1234]), 0x99);
    }
}

// Calls ReadProgramFile directly, with files at and just past both limits, and compares the exact
// refusal text.
void FilesTest::programShapeLimits_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // empty when the file opens
    const QByteArray longest(kMaxProgramLineChars, ';');
    const QString tooLong =
        QStringLiteral("line %2 is longer than %1 characters, far too long for an 8085 "
                       "program")
            .arg(kMaxProgramLineChars);
    const QString tooMany =
        QStringLiteral("it has more than %1 lines, far too many for an 8085 program")
            .arg(kMaxProgramLines);
    QTest::newRow("longest_line") << "NOP\r\n" + longest + "\r\nHLT" << QString();
    QTest::newRow("longest_line_last") << "NOP\n" + longest << QString();
    QTest::newRow("line_one_over") << "NOP\r\n" + longest + ";\r\nHLT" << tooLong.arg(2);
    QTest::newRow("last_line_one_over") << "NOP\rNOP\r" + longest + ";" << tooLong.arg(3);
    QTest::newRow("long_latin1_line")
        << QByteArray(kMaxProgramLineChars + 1, '\xE9') << tooLong.arg(1);
    // A break after the last line does not start another line: the limit of NOP lines, each ending
    // in CR LF, opens. The same lines followed by HLT are one too many.
    QTest::newRow("most_lines") << QByteArray("NOP\r\n").repeated(kMaxProgramLines) << QString();
    QTest::newRow("most_lines_no_last_break")
        << QByteArray("\n").repeated(kMaxProgramLines - 1) + "HLT" << QString();
    QTest::newRow("one_line_over")
        << QByteArray("NOP\r\n").repeated(kMaxProgramLines) + "HLT" << tooMany;
    QTest::newRow("empty_lines_over") << QByteArray("\r").repeated(kMaxProgramLines + 1) << tooMany;
    QTest::newRow("crlf_counts_once") << QByteArray("\r\n").repeated(kMaxProgramLines) << QString();
    // Each repetition is three lines, ended by CR LF, LF and a lone CR, so kMaxProgramLines / 3
    // repetitions stay within the limit.
    QTest::newRow("mixed_breaks") << QByteArray("A\r\nB\nC\r").repeated(kMaxProgramLines / 3)
                                  << QString();
    QTest::newRow("crlf_lines_over")
        << QByteArray("\r\n").repeated(kMaxProgramLines + 1) << tooMany;
}

void FilesTest::programShapeLimits() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString path = dir.filePath("shape.85");
    QVERIFY(WriteFile(path, content));
    QString reason;
    const std::optional<ProgramText> program = ReadProgramFile(path, reason);
    QCOMPARE(reason, error);
    QCOMPARE(program.has_value(), error.isEmpty());
    // Each break in the file becomes one LF in the text. A CR LF pair is counted once for its CR
    // and once for its LF, so the pairs are subtracted once. For "A\r\nB\nC\r" that gives 2 + 2 -
    // 1 = 3.
    if (program)
        QCOMPARE(program->text.count(u'\n'),
                 content.count('\n') + content.count('\r') - content.count("\r\n"));
}

// Columns: the bytes on disk, the text the editor shows, text typed at the start before saving,
// and the bytes saved.
void FilesTest::encodingsSurviveARoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("latin1_stays_latin1")
        << QByteArray("; caf\xe9\r\nHLT\r\n") << QString("; café\nHLT\n") << QString()
        << QByteArray("; caf\xe9\r\nHLT\r\n");
    // A file that was read with LF line ends is saved with CR LF.
    QTest::newRow("utf8_stays_utf8")
        << QByteArray("; \xe2\x86\x92 A\nHLT\n") << QString("; → A\nHLT\n") << QString()
        << QByteArray("; \xe2\x86\x92 A\r\nHLT\r\n");
    // A character Latin-1 cannot hold turns a Latin-1 file into UTF-8 rather than losing it.
    QTest::newRow("latin1_needing_utf8")
        << QByteArray("; \xe9\r\n") << QString("; é\n") << QString("→")
        << QByteArray("\xe2\x86\x92; \xc3\xa9\r\n");
}

void FilesTest::encodingsSurviveARoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    const QString path = dir.filePath("text.85");
    QVERIFY(WriteFile(path, bytes));
    startUp(path);
    QCOMPARE(text(), shown);
    // The cursor is put at the start so that typed text goes in front of the first line.
    window->txtCode()->moveCursor(QTextCursor::Start);
    if (!typed.isEmpty()) window->txtCode()->insertPlainText(typed);
    QVERIFY(window->document().Save());
    QCOMPARE(FileBytes(path), saved);
}

void FilesTest::failedSavesKeepTextAndFile_data() {
    QTest::addColumn<QString>("place");
    QTest::newRow("folder_vanished") << "vanished";
    QTest::newRow("read_only_folder") << "read_only";
    QTest::newRow("full_disk") << "full";
    // A small program on a disk with no room left: the write itself fits in Qt's buffer.
    QTest::newRow("full_disk_small_program") << "full_small";
}

// Saves fail because the folder was removed, made read-only or filled. In each case the test
// checks for one critical message naming the file, and that the editor text, the Modified flag,
// the title and the old file are all kept.
void FilesTest::failedSavesKeepTextAndFile() {
    QFETCH(QString, place);
    const QString folder = dir.filePath(place);
    const QByteArray old = "; the old program\r\nHLT\r\n";
    std::unique_ptr<ScratchMount> mount;
    // Every place except the vanished folder is a 64k tmpfs; the vanished one is a plain folder
    // removed after the program is opened.
    if (place != "vanished") {
        mount = std::make_unique<ScratchMount>(folder, "size=64k");
        if (!mount->mounted())
            QSKIP("mounting a small tmpfs needs privileges this machine does not give");
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    const QString path = folder + "/prog.85";
    QVERIFY(WriteFile(path, old));
    startUp(path);
    // The damage is done after StartUp, so the window has already read the file and holds its
    // name.
    if (place == "read_only") mount->remountReadOnly();
    if (place == "vanished") QVERIFY(QDir(folder).removeRecursively());
    if (place == "full_small") {
        QFile filler(folder + "/filler");
        // Unbuffered, so each 4096-byte write reaches the tmpfs at once. The loop stops at the
        // first write that returns 0 or -1, and the disk is then full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(4096, 'f')) > 0) {
        }
    }

    // On the full disk the new text does not fit; elsewhere any text fails.
    const QString line = place == "full" ? QString(200, 'x') + ";\n" : QString("NOP\n");
    if (place == "full_small") QVERIFY(QFileInfo(folder + "/filler").size() > 0);
    for (int i = 0; i < (place == "full" ? 400 : 1); ++i) window->txtCode()->insertPlainText(line);
    const QString typed = text();

    QVERIFY(!window->document().Save());

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QVERIFY2(messages[0].text.contains(path), qPrintable(messages[0].text));
    QCOMPARE(text(), typed);
    QVERIFY(m().Modified);
    QCOMPARE(window->windowTitle(), "Corvane - [" + path + "]");
    // The old file is compared everywhere but the vanished folder, where it no longer exists.
    if (place != "vanished") QCOMPARE(FileBytes(path), old);
    // No leftovers.
    if (place == "full") QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"prog.85"});
    if (place == "full_small")
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "prog.85"}));
}

void FilesTest::fileReplacedWhileOpen() {
    const QString path = dir.filePath("shared.85");
    QVERIFY(WriteFile(path, "HLT\r\n"));
    startUp(path);
    type("NOP\n");
    // Someone replaces the file; saving writes the editor's text over it.
    QVERIFY(QFile::remove(path));
    QVERIFY(WriteFile(path, "; somebody else's\r\n"));
    QVERIFY(window->document().Save());
    QCOMPARE(FileBytes(path), QByteArray("NOP\r\nHLT\r\n"));
    // Replaced by a folder of the same name: the save fails, and nothing is lost.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    // The cursor sits after the first typed line, so this second NOP goes below it, as the final
    // text shows.
    type("NOP\n");
    QVERIFY(!window->document().Save());
    QCOMPARE(messages.size(), 1);
    QVERIFY(m().Modified);
    QCOMPARE(text(), QStringLiteral("NOP\nNOP\nHLT\n"));
}

void FilesTest::commandLineNameOfANewFile() {
    const QString path = dir.filePath("new one.85");
    // The name holds a space and is passed in double quotes. The file does not exist yet, so the
    // window opens empty under that name, without a message.
    startUp('"' + path + '"');
    QVERIFY(messages.isEmpty());
    QCOMPARE(window->windowTitle(), "Corvane - [" + path + "]");
    QVERIFY(text().isEmpty());
    type("HLT");
    QVERIFY(window->document().Save());
    QVERIFY(dialogs.isEmpty()); // saved under the name it was started with
    // The typed HLT had no line break, and the file has none.
    QCOMPARE(FileBytes(path), QByteArray("HLT"));
}

void FilesTest::closingAsksFirst() {
    startUp();
    type("NOP");
    answers << QMessageBox::Cancel;
    // Cancel stops the close, so the window stays open with its text.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(text(), QStringLiteral("NOP"));
    answers << QMessageBox::No;
    QVERIFY(window->close());
    // Each close asked the save question once.
    QCOMPARE(messages.size(), 2);
}

void FilesTest::assemblingKeepsEveryCharacter_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("saved");
    const QByteArray program = "MVI A,1 ; \xce\x94 = \xe2\x86\x92 \xe2\x80\x99 \xd0\xb6 "
                               "\xf0\x9f\x98\x80\r\nHLT ; \xce\x94";
    // After compile, run or step the saved file has gained a final CR LF, and every other byte is
    // unchanged.
    QTest::newRow("compile") << "compile" << program + "\r\n";
    QTest::newRow("run") << "run" << program + "\r\n";
    QTest::newRow("step") << "step" << program + "\r\n";
    // The mark goes after the selected first line; the line itself is not retyped.
    QTest::newRow("insert_breakpoint")
        << "breakpoint"
        << QByteArray("MVI A,1 ; \xce\x94 = \xe2\x86\x92 \xe2\x80\x99 \xd0\xb6 "
                      "\xf0\x9f\x98\x80\r\n;BREAK\r\n\r\n"
                      "HLT ; \xce\x94");
}

void FilesTest::assemblingKeepsEveryCharacter() {
    QFETCH(QString, command);
    QFETCH(QByteArray, saved);
    // Characters beyond Latin-1 in comments, and no line break after the last line.
    const QByteArray program = "MVI A,1 ; \xce\x94 = \xe2\x86\x92 \xe2\x80\x99 \xd0\xb6 "
                               "\xf0\x9f\x98\x80\r\nHLT ; \xce\x94";
    const QString path = dir.filePath("unicode.85");
    QVERIFY(WriteFile(path, program));
    startUp(path);
    RunWindow* run = window->frmRun();
    // Closes the simulation window whenever it has finished and offers Close; the callback returns
    // false every time.
    Poller closer([run] {
        if (run->isVisible() && !run->isSimulating() && run->btnStop()->text() == "Close") {
            run->btnStop()->click();
        }
        return false;
    });
    if (command == "compile") window->mnuCompile_Click();
    if (command == "run") window->mnuRun_Click();
    if (command == "step") window->mnuStep_Click();
    if (command == "breakpoint") {
        QTextCursor cursor = window->txtCode()->textCursor();
        // Selects the whole first line, from its start to its end, before the breakpoint is
        // inserted.
        cursor.setPosition(0);
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        window->txtCode()->setTextCursor(cursor);
        window->mnuInsBrk_Click();
    }
    QVERIFY(window->document().Save());
    QCOMPARE(FileBytes(path), saved);
}

void FilesTest::openNameTypedWithoutExtension_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    // The typed name is used as it stands when such a file exists, and when no file of either name
    // exists.
    QTest::newRow("exact_name_exists") << QStringList{"prog", "prog.85"} << "prog"
                                       << "prog";
    // .85 is added only when the typed name is missing and the same name with .85 exists.
    QTest::newRow("only_with_extension") << QStringList{"prog.85"} << "prog"
                                         << "prog.85";
    QTest::newRow("neither") << QStringList{} << "prog"
                             << "prog";
    // A typed name that already has an extension gets no .85 added, even when such a file exists.
    QTest::newRow("other_extension") << QStringList{"prog.asm.85"} << "prog.asm"
                                     << "prog.asm";
}

void FilesTest::openNameTypedWithoutExtension() {
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    // A folder of its own for each row, so files made by earlier rows do not change the outcome.
    QTemporaryDir folder;
    for (const QString& name : existing) QVERIFY(WriteFile(folder.filePath(name), "HLT\r\n"));
    QCOMPARE(ResolveOpenName(folder.filePath(typed)), folder.filePath(opened));
}

void FilesTest::exportWritesEachFormat_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("folder"); // where the chosen file is, under the test's folder
    QTest::addColumn<QString>("title");  // of the file dialog
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QByteArray>("expected"); // the file afterwards; "old" when the write failed
    QTest::newRow("listing") << "mnuExportListing"
                             << ""
                             << "Export listing"
                             << "untitled.lst"
                             << QByteArray("                ;ORG 2000\n"
                                           "2000  3E 05     START: MVI A,5\n"
                                           "                ;ORG 2004\n"
                                           "2004  76        HLT\n"
                                           "\n"
                                           "Symbol table:\n"
                                           "START  2000\n");
    QTest::newRow("hex") << "mnuExportHex"
                         << ""
                         << "Export Intel HEX"
                         << "untitled.hex"
                         << QByteArray(":022000003E059B\r\n:012004007665\r\n:00000001FF\r\n");
    // MVI A,5 fills 2000 and 2001, and ORG 2004 leaves 2002 and 2003 as zero bytes, so the image
    // runs from 2000 to 2004 inclusive: 5 bytes.
    QTest::newRow("binary") << "mnuExportBinary"
                            << ""
                            << "Export binary (start address 2000)"
                            << "untitled.bin" << QByteArray("\x3E\x05\x00\x00\x76", 5);
    // The chosen file lies in a folder that is never created, so the write fails; the expected
    // bytes go unused.
    QTest::newRow("unwritable") << "mnuExportHex"
                                << "absent"
                                << "Export Intel HEX"
                                << "untitled.hex" << QByteArray();
}

void FilesTest::exportWritesEachFormat() {
    QFETCH(QString, action);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    QFETCH(QString, suggested);
    QFETCH(QByteArray, expected);
    startUp();
    // The text is set in one go, with no line break after HLT.
    window->txtCode()->setPlainText(";ORG 2000\nSTART: MVI A,5\n;ORG 2004\nHLT");
    // Only the unwritable row puts the chosen file in the absent subfolder.
    const QString path = dir.filePath(folder.isEmpty() ? "out.dat" : folder + "/out.dat");
    chosenFiles << path;

    auto* command = window->findChild<QAction*>(action);
    QVERIFY(command);
    command->trigger();

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].mode, FileDialogRequest::Mode::Save);
    QCOMPARE(dialogs[0].title, title);
    // The suggested name is untitled plus the extension of the chosen format.
    QCOMPARE(dialogs[0].fileName, suggested);
    if (folder.isEmpty()) {
        QCOMPARE(messages.size(), 0);
        QCOMPARE(FileBytes(path), expected);
    } else {
        // Reported under the dialog's title, naming the file; nothing is created.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, title);
        QVERIFY2(messages[0].text.contains(path), qPrintable(messages[0].text));
        QVERIFY(!QFileInfo::exists(path));
    }
}

void FilesTest::exportOfABrokenProgramAsksForNoFile() {
    startUp();
    // MOVE is no valid mnemonic, so assembling fails.
    window->txtCode()->setPlainText("MOVE A,B");
    // The Compile it falls back on shows the simulation window; it is closed when done.
    RunWindow* run = window->frmRun();
    Poller closer([run] {
        if (run->isVisible() && !run->isSimulating() && run->btnStop()->text() == "Close") {
            run->btnStop()->click();
        }
        return false;
    });
    window->findChild<QAction*>("mnuExportHex")->trigger();
    // The failed assembly ends the export before any file dialog, leaving its error text in the
    // machine state.
    QCOMPARE(dialogs.size(), 0);
    QCOMPARE(QString::fromStdString(m().CompileErrorText), QStringLiteral("Invalid Mnemonic"));
}

QTEST_MAIN(FilesTest)
#include "files_test.moc"
