/*
 * Keeps four placeholder widgets in a fixed order in one column and refills them in place. addTo
 * builds them empty; later calls swap the facts and lines cards by position, while the badge row
 * and the actions keep their widget and have only their layout emptied. Swapping relies on the
 * column that addTo stored, so a set of sections must come from it.
 */
#include "shared/widgets/document_sections.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

DocumentSections DocumentSections::addTo(QVBoxLayout* content, int actionSpacing) {
    DocumentSections sections;
    sections.m_content = content;
    sections.badgeRow = new QWidget;
    new QHBoxLayout(sections.badgeRow);
    sections.info = new QWidget;
    sections.items = new QWidget;
    sections.actions = new QWidget;
    auto* actions = new QVBoxLayout(sections.actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(actionSpacing);
    content->addWidget(sections.badgeRow);
    content->addWidget(sections.info);
    content->addWidget(sections.items);
    content->addWidget(sections.actions);
    content->addStretch(1);
    return sections;
}

void DocumentSections::showBadge(QWidget* pill) {
    clearLayout(badgeRow->layout());
    auto* line = static_cast<QHBoxLayout*>(badgeRow->layout());
    line->addStretch(1);
    line->addWidget(pill);
    line->addStretch(1);
}

void DocumentSections::replaceInfo(QWidget* card) {
    replace(info, card);
}

void DocumentSections::replaceItems(QWidget* card) {
    replace(items, card);
}

void DocumentSections::clearActions() {
    clearLayout(actions->layout());
}

void DocumentSections::replace(QWidget*& section, QWidget* card) {
    // replaceWidget hands back the old item, which is ours to delete.
    delete m_content->replaceWidget(section, card);
    section->deleteLater();
    // section refers to the info or items member itself, so the next call replaces this card and
    // not the one being deleted.
    section = card;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // A nested layout is its own item, so it must be emptied before the delete below destroys
        // it.
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}
