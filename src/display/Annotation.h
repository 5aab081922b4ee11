#pragma once
// The text annotation of a screen ("Add Text"): lines of free text written from a place on the
// screen, 13 pixels a line, in the Time Marker colour, on the background colour or (transparent)
// straight over the picture. The oscilloscope's screen and the recorder's carry one each; the
// window that edits them works on either through AnnotationTarget.

#include <QObject>
#include <QStringList>
#include <functional>

namespace tarvik {

struct TextAnnotation {
    QStringList lines;
    int x = 0; // the place on the screen, pixels
    int y = 0;
    bool shown = false;
    bool transparent = false; // "Transparent text": no background behind the letters
    bool wideColumns = false; // the lines are waveform parameters of both channels (oscilloscope)
    bool operator==(const TextAnnotation&) const = default;
};

class AnnotationTarget {
public:
    virtual const TextAnnotation& annotation() const = 0;
    // The screen is cleaned and drawn with it, unless `redrawNow` is false (then it shows at the
    // next full clear).
    virtual void setAnnotation(const TextAnnotation& annotation, bool redrawNow = true) = 0;
    // `onChange` runs, while `context` lives, whenever the annotation changes (a data file
    // brought one, or took it away).
    virtual void watchAnnotation(QObject* context, std::function<void()> onChange) const = 0;

protected:
    ~AnnotationTarget() = default;
};

} // namespace tarvik
