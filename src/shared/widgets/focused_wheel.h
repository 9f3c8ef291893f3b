#pragma once

class QApplication;

// The wheel over a value field: a date or time field, a spin box, a
// drop-down or a slider steps its value only while the field has the
// keyboard focus; over any other such field the wheel scrolls the page
// around it, so a page scrolled past a field never changes what it holds.
// The wheel no longer gives these fields the focus either (a click or Tab
// does). One filter on the application does it for every field.
void installFocusedWheel(QApplication& app);
