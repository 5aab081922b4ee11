#pragma once
// Shows the recorder screen 1:1 (the live overlay while recording) and passes the mouse on:
// the left button drags the markers, the right button places the text annotation.

#include <QWidget>

namespace tarvik {

class RecorderController;
class RecorderScreen;

class RecorderScreenWidget : public QWidget {
    Q_OBJECT
public:
    RecorderScreenWidget(RecorderScreen& screen, RecorderController& controller, QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    // A right click on the stopped screen placed the annotation there ("Add Text" follows).
    void annotationPlaced(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RecorderScreen& m_screen;
    RecorderController& m_controller;
};

} // namespace tarvik
