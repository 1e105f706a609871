#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace gb::shell {

class SplitMarker;

// Moves a splitter of one window: while the user drags, a marker line over the window's
// children shows where the splitter would go; at the end the panel beside it is resized.
// A vertical splitter (higher than wide) moves along x, a horizontal one along y.
class SplitterGrip : public QObject {
    Q_OBJECT
public:
    explicit SplitterGrip(QWidget *window);
    ~SplitterGrip() override;

    // Begins a drag of splitter, which will resize panel; called from the splitter's press.
    void start(QWidget *splitter, QWidget *panel);
    // The mouse at (x, y) in the splitter's coordinates, as its mouse events give it.
    void move(int x, int y);
    // Ends the drag: the panel gets narrower by the marker's x in the panel's coordinates
    // (vertical splitter), or lower by its y (horizontal). Returns that amount.
    int finish();
    bool inProgress() const { return m_splitter != nullptr; }

    bool isVertical() const;
    // The marker line in the window's coordinates, empty when no drag is in progress.
    QRect markerRect() const;
    QWidget *markerWidget() const;

private:
    QWidget *m_window;
    QPointer<QWidget> m_splitter;
    QPointer<QWidget> m_panel;
    SplitMarker *m_marker = nullptr;
    int m_position = 0; // the marker's x (vertical) or y, in the window's coordinates
};

} // namespace gb::shell
