/*
 * Builds the default handler: each request opens a modal QMessageBox over a QPointer-held parent,
 * which turns null if that widget is deleted.
 */
#include "app/message_seam.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

MessageHandler ModalMessageHandler(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [owner](const MessageRequest& request) {
        QMessageBox box(request.icon, request.title, request.text, request.buttons, owner.data());
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
}

} // namespace corvane
