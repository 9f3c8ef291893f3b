#pragma once

class QLayout;
class QVBoxLayout;
class QWidget;

// The sections of a document's page, top to bottom: the status badge, the
// facts card, the lines card and the column of actions. Each read of the
// document fills them again in place.
struct DocumentSections {
    QWidget* badgeRow = nullptr;
    QWidget* info = nullptr;
    QWidget* items = nullptr;
    QWidget* actions = nullptr;

    // Adds the four sections to `content`, then a stretch; the actions stand
    // `actionSpacing` apart.
    static DocumentSections addTo(QVBoxLayout* content, int actionSpacing);

    // Shows `pill` alone, centred, in the badge row.
    void showBadge(QWidget* pill);
    // Puts `card` where the facts card or the lines card was; the old one goes.
    void replaceInfo(QWidget* card);
    void replaceItems(QWidget* card);
    // Empties the column of actions, to be filled again.
    void clearActions();

private:
    void replace(QWidget*& section, QWidget* card);
    QVBoxLayout* m_content = nullptr;
};

// Takes every item out of `layout` (and out of the layouts inside it); their
// widgets go once control returns to the event loop.
void clearLayout(QLayout* layout);
