// The one way the desktop program shows a message box. The default handler shows a real modal
// QMessageBox; the window tests replace it to see every message and to answer it.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

namespace corvane {

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Returns the button the user answered with.
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

// A handler that shows a modal QMessageBox over `parent`.
MessageHandler ModalMessageHandler(QWidget* parent);

} // namespace corvane
