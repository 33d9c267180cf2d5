/*
 * Ties the editor's text to a file on disk. ProgramDocument keeps the name and modified mark in
 * the shared Document, asks its questions through replaceable message and file-dialog handlers,
 * and reads and writes through the program-file functions. New and Open first pass ConfirmDiscard,
 * which may run Save. Every file dialog the document asks for goes through AskFile, so the next
 * one starts in the last folder used. Opening or writing a file clears the mark and emits
 * fileUsed.
 */
#include "app/program_document.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/program_file.h"
#include "model/machine_state.h"
#include "views/code_editor.h"

namespace corvane {

namespace {

// Shared by the Open dialog and the warning for an unreadable file, so both carry the same title.
const QString kOpenTitle = QStringLiteral("Open 8085 code file");

// The Open dialog takes a name typed without ".85" as the file of that exact name when it
// exists, and adds ".85" only when it does not (a default suffix would always add it).
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    // Only in Open mode with a single selection, the typed name is swapped for what
    // ResolveOpenName finds: "demo" becomes "demo.85" when only demo.85 exists, so selectedFiles()
    // then returns the resolved path.
    void accept() override {
        const QStringList files = selectedFiles();
        if (acceptMode() == AcceptOpen && files.size() == 1) {
            const QString resolved = ResolveOpenName(files.constFirst());
            if (resolved != files.constFirst()) selectFile(resolved);
        }
        QFileDialog::accept();
    }
};

} // namespace

// Returns the first selected path, or an empty string on cancel; only Save mode gets a default
// suffix.
QString RunProgramFileDialog(QWidget* parent, const FileDialogRequest& request) {
    const QString filter = QStringLiteral("8085 assembly programs (*.85);;All files (*)");
    ProgramFileDialog dialog(parent, request.title, QString(), filter);
    if (request.mode == FileDialogRequest::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setDefaultSuffix(QStringLiteral("85"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // asks before overwriting; the folder must exist
    }
    // An empty folder or name leaves the dialog's own default in place.
    if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // An accepted dialog with no selection counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// Only references are kept, so the document and the editor must outlive this object.
ProgramDocument::ProgramDocument(Document& document, CodeEditor& editor, QObject* parent)
    : QObject(parent), m(document), m_editor(editor) {}

QString ProgramDocument::fileName() const { return QString::fromStdString(m.ProgramFileName); }

QString ProgramDocument::displayName() const {
    return m.ProgramFileName.empty() ? QStringLiteral("untitled") : fileName();
}

bool ProgramDocument::isModified() const { return m.Modified; }

// Emits nothing; only AdoptName and ClearModified emit nameChanged.
void ProgramDocument::MarkModified() { m.Modified = true; }

void ProgramDocument::AdoptName(const QString& path) {
    m.ProgramFileName = path.toStdString();
    emit nameChanged();
}

void ProgramDocument::ClearModified() {
    m.Modified = false;
    emit nameChanged();
}

// With no handler set, every message counts as answered Ok, so ConfirmDiscard sees neither Yes nor
// No and returns false.
QMessageBox::StandardButton ProgramDocument::Show(const MessageRequest& request) {
    return m_showMessage ? m_showMessage(request) : QMessageBox::Ok;
}

bool ProgramDocument::ConfirmDiscard() {
    if (!m.Modified) return true;
    const QMessageBox::StandardButton answer =
        Show({QMessageBox::Question, "Save changes ?", "Save changes to the current program ?",
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel});
    if (answer == QMessageBox::No) return true;
    // Yes discards the text only once it has been saved: a cancelled name dialog or a failed
    // write keeps it.
    if (answer == QMessageBox::Yes) return Save();
    // Cancel, a closed box or any other button keeps the current text.
    return false;
}

void ProgramDocument::New() {
    if (!ConfirmDiscard()) return;
    m.ProgramFileName.clear();
    // A new program is written as UTF-8 until a Latin-1 file is opened.
    m_fileIsLatin1 = false;
    if (m_resetMachine) m_resetMachine();
    // Clearing the editor counts as an edit, so ClearModified must come after it, or the empty
    // program would start marked.
    m_editor.clear();
    ClearModified();
}

void ProgramDocument::Open() {
    if (!ConfirmDiscard()) return;
    // The name field starts as "*.85"; AskFile fills in the folder.
    const QString path = AskFile({FileDialogRequest::Mode::Open, kOpenTitle, "*.85", {}});
    if (path.isEmpty()) return;
    OpenFile(path);
}

// Nothing changes until the read succeeds: on failure only a warning is shown, and the machine,
// text and name stay as they were.
bool ProgramDocument::OpenFile(const QString& path) {
    QString error;
    const std::optional<ProgramText> program = ReadProgramFile(path, error);
    if (!program) {
        Show({QMessageBox::Warning, kOpenTitle,
              "The program file " + path + " cannot be read : " + error, QMessageBox::Ok});
        return false;
    }
    if (m_resetMachine) m_resetMachine();
    m.ProgramFileName = path.toStdString();
    m_fileIsLatin1 = program->latin1;
    m_editor.setPlainText(program->text);
    m_editor.moveCursor(QTextCursor::Start);
    // Comes after setPlainText for the same reason as in New.
    ClearModified();
    emit fileUsed(path);
    return true;
}

QString ProgramDocument::AskSaveName() {
    return AskFile({FileDialogRequest::Mode::Save, "Save 8085 code as", fileName(), {}});
}

// "/work/demo.85" with ".hex" gives "/work/demo.hex"; completeBaseName drops only the last suffix,
// so "a.b.85" gives "a.b.hex". An unsaved program gives "untitled.hex" in the last folder.
QString ProgramDocument::AskExportName(const QString& title, const QString& extension) {
    const QString program = fileName();
    QString name = "untitled" + extension;
    if (!program.isEmpty()) {
        const QFileInfo info(program);
        name = info.path() + "/" + info.completeBaseName() + extension;
    }
    return AskFile({FileDialogRequest::Mode::Save, title, name, {}});
}

// Leaves the program's name and mark alone: an export is not a save.
bool ProgramDocument::WriteExportFile(const QString& title, const QString& path,
                                      const QByteArray& bytes) {
    QString error;
    if (WriteProgramFile(path, bytes, error)) return true;
    Show({QMessageBox::Critical, title,
          "The file " + path + " could not be written : " + error +
              "\nThe file on disk was not changed.",
          QMessageBox::Ok});
    return false;
}

// Replaces any folder in the request with the last one, and updates it only when a path is chosen.
// The file-dialog handler must be set before this is reached.
QString ProgramDocument::AskFile(FileDialogRequest request) {
    request.folder = m_lastFolder;
    const QString path = m_fileDialog(request);
    if (!path.isEmpty()) m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

// The name is taken and the mark cleared only after a successful write, so a failed Save as keeps
// the old name and mark.
bool ProgramDocument::WriteTo(const QString& path) {
    QString error;
    if (!WriteProgramFile(path, EncodeProgramText(m_editor.toPlainText(), m_fileIsLatin1), error)) {
        Show({QMessageBox::Critical, "Save 8085 code as",
              "The program could not be saved to " + path + " : " + error +
                  "\nThe text is still in the editor; the file on disk was not changed.",
              QMessageBox::Ok});
        return false;
    }
    m.ProgramFileName = path.toStdString();
    ClearModified();
    emit fileUsed(path);
    return true;
}

// A named program is written straight back; an unnamed one asks first, and a cancel returns false,
// which makes ConfirmDiscard keep the text.
bool ProgramDocument::Save() {
    const QString path = m.ProgramFileName.empty() ? AskSaveName() : fileName();
    if (path.isEmpty()) return false;
    return WriteTo(path);
}

// Always asks, starting from the current name.
bool ProgramDocument::SaveAs() {
    const QString path = AskSaveName();
    if (path.isEmpty()) return false;
    return WriteTo(path);
}

} // namespace corvane
