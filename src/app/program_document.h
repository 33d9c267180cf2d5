// The program document: the text in the editor as a file. It owns the file's name, its encoding
// and its modified mark, and New, Open, Save and Save as with the save question before the text
// is replaced or closed. A failed save never loses the text or clears its mark.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QObject>
#include <QString>

#include "app/message_seam.h"

class QWidget;

namespace corvane {

class CodeEditor;
struct Document;

// What a file dialog is asked for; the handler returns the chosen path, or an empty string when
// the user cancelled.
struct FileDialogRequest {
    enum class Mode { Open, Save } mode = Mode::Open;
    QString title;
    QString fileName; // the name the dialog starts with
    QString folder;   // the folder it shows first when the name has none; empty: its own choice
};
using FileDialogHandler = std::function<QString(const FileDialogRequest&)>;

// The desktop's own file dialog for program files, over `parent`.
QString RunProgramFileDialog(QWidget* parent, const FileDialogRequest& request);

class ProgramDocument : public QObject {
    Q_OBJECT

public:
    // The name and the modified mark live in the machine state's document part, where the
    // printouts read them.
    ProgramDocument(Document& document, CodeEditor& editor, QObject* parent = nullptr);

    void setMessageHandler(MessageHandler handler) { m_showMessage = std::move(handler); }
    void setFileDialogHandler(FileDialogHandler handler) { m_fileDialog = std::move(handler); }
    // Called when New or Open replaces the text, before the new text is in the editor: the
    // machine is reset for the new program.
    void setMachineReset(std::function<void()> reset) { m_resetMachine = std::move(reset); }

    QString fileName() const;
    // The folder of the last file chosen in a file dialog, where the next dialog starts.
    QString lastFolder() const { return m_lastFolder; }
    void setLastFolder(const QString& folder) { m_lastFolder = folder; }
    // "untitled" for a program that has never been saved.
    QString displayName() const;
    bool isModified() const;
    // The text was edited (the editor's every change calls this).
    void MarkModified();
    // Takes `path` as the program's name without reading it: a file named on the command line
    // that does not exist yet is saved there on the first Save.
    void AdoptName(const QString& path);
    void ClearModified();

    // True when the current text may be replaced or closed: unchanged, answered No, or answered
    // Yes and saved.
    bool ConfirmDiscard();
    void New();
    // Asks for a file and opens it.
    void Open();
    // Opens `path` into the editor; a file that cannot be read is reported and changes nothing.
    bool OpenFile(const QString& path);
    // True when the text was written; a failure is reported and changes nothing.
    bool Save();
    bool SaveAs();

    // Asks, under `title`, for the name of a file the program is exported to; the dialog starts
    // with the program's name with `extension` in place of its own. Empty when cancelled.
    QString AskExportName(const QString& title, const QString& extension);
    // Writes `bytes` to `path` as Save writes a program (the old file stays whole until the new
    // one is complete); a failure is reported under `title` and returns false.
    bool WriteExportFile(const QString& title, const QString& path, const QByteArray& bytes);

signals:
    // The name or the modified mark changed: the caption shows both.
    void nameChanged();
    // A file was opened or written: `path` is its name as the document keeps it.
    void fileUsed(const QString& path);

private:
    QString AskSaveName();
    // Asks the file dialog and remembers the chosen file's folder.
    QString AskFile(FileDialogRequest request);
    bool WriteTo(const QString& path);
    QMessageBox::StandardButton Show(const MessageRequest& request);

    Document& m;
    CodeEditor& m_editor;
    MessageHandler m_showMessage;
    FileDialogHandler m_fileDialog;
    std::function<void()> m_resetMachine;
    // The open file was not UTF-8; it is written back as Latin-1 while every character fits.
    bool m_fileIsLatin1 = false;
    QString m_lastFolder;
};

} // namespace corvane
