/*
 * Paints the recorder screen's shown image at its own size and turns mouse input into calls on the
 * screen and the controller. The widget's fixed size comes from the canvas image, and each changed
 * signal from the screen schedules a repaint. A left-button press, drag and release go to the
 * screen's marker handlers. A right press asks the controller to place the annotation and emits
 * annotationPlaced only when the controller accepts.
 */
#include "recorder/gui/RecorderScreenWidget.h"

#include "recorder/RecorderScreen.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tarvik {

RecorderScreenWidget::RecorderScreenWidget(RecorderScreen& screen, RecorderController& controller,
                                           QWidget* parent)
    : QWidget(parent), m_screen(screen), m_controller(controller) {
    setObjectName(QStringLiteral("recorderScreen"));
    // The size is fixed once, from the canvas image as it is when the widget is built.
    setFixedSize(sizeHint());
    // paintEvent copies the image over the whole update rectangle, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_screen, &RecorderScreen::changed, this, qOverload<>(&QWidget::update));
}

QSize RecorderScreenWidget::sizeHint() const {
    return m_screen.canvas().image().size();
}

// The image is shown 1:1, so widget coordinates are image coordinates.
void RecorderScreenWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_screen.dso_down(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        // placeAnnotation decides whether a right click counts, and the signal follows only on
        // success.
        if (m_controller.placeAnnotation(p)) emit annotationPlaced(p);
    }
}

void RecorderScreenWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        m_screen.mouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void RecorderScreenWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_screen.dso_up(event->position().toPoint().x(), event->position().toPoint().y());
}

void RecorderScreenWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), m_screen.shownImage(), event->rect());
}

} // namespace tarvik
