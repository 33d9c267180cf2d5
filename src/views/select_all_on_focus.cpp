#include "views/select_all_on_focus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace corvane {

namespace {

// Selects the box's text when the focus arrives, and once more after the event loop has run:
// a mouse click that gave the focus places the caret after this filter, over the selection.
class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                box->selectAll();
                QTimer::singleShot(0, box, [box] {
                    if (box->hasFocus()) box->selectAll();
                });
            }
        }
        return false;
    }
};

} // namespace

void SelectAllOnFocus(QLineEdit* box) { box->installEventFilter(new SelectAllFilter(box)); }

} // namespace corvane
