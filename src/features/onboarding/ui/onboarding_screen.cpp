/*
 * Leads through the introductory pages and ends at the login route, by the skip button or by the
 * next button on the last page. The table of pages drives everything: the constructor builds one
 * stacked widget per entry with empty labels, and retranslate fills them in. The stacked widget
 * holds the current page, and its currentChanged signal refreshes the dots and the button label
 * however the page was turned. Buttons and drags both change pages through showPage, which keeps
 * the index in range.
 */
#include "features/onboarding/ui/onboarding_screen.h"

#include "features/onboarding/ui/onboarding_texts.h"
#include "shared/router/router.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Holds pointers to members instead of values, so that colour and texts are looked up in the theme
// and language in force at the time of use.
struct PageContent {
    const char* icon;
    QColor ShellColors::*color;
    QString OnboardingTexts::*title;
    QString OnboardingTexts::*body;
};

// The position here is also the page's index in the stacked widget, which retranslate relies on.
// With fewer entries than pageCount the rest would hold null pointers.
const PageContent pages[OnboardingScreen::pageCount]{
    {"pos", &ShellColors::info, &OnboardingTexts::title1, &OnboardingTexts::body1},
    {"bank", &ShellColors::secondary, &OnboardingTexts::title2, &OnboardingTexts::body2},
    {"wifi-off", &ShellColors::warning, &OnboardingTexts::title3, &OnboardingTexts::body3},
    {"devices", &ShellColors::accent, &OnboardingTexts::title4, &OnboardingTexts::body4},
};

// Four dots; the current one is a stretched bar in the primary colour.
class PageDots : public QWidget {
public:
    PageDots(QStackedWidget* pages, QWidget* parent)
        : QWidget(parent)
        , m_pages(pages) {
        setFixedSize(100, 12);
        // QWidget::update has several overloads; qOverload<>() picks the one without arguments,
        // which repaints the whole widget.
        connect(pages, &QStackedWidget::currentChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // The row takes 28 + 3 * 10 + 3 * 8 = 82 of the fixed width of 100. With the second page
    // current, read left to right, the shapes start at 0, 18, 54 and 72.
    void paintEvent(QPaintEvent*) override {
        const ShellColors& colors = ShellColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor inactive =
            look::translucent(colors.border, colors.dark ? look::Alpha::solid : look::Alpha::dot);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double x = 0;
        for (int i = 0; i < OnboardingScreen::pageCount; ++i) {
            // Drawing runs from left to right in both directions, so in a right-to-left layout the
            // leftmost dot stands for the last page: i = 0 gives slot 3.
            const int slot = rtl ? OnboardingScreen::pageCount - 1 - i : i;
            const bool current = slot == m_pages->currentIndex();
            const double w = current ? 28 : 10;
            painter.setBrush(current ? colors.primary : inactive);
            painter.drawRoundedRect(QRectF(x, 1, w, 10), 5, 5);
            x += w + 8;
        }
    }

private:
    QStackedWidget* m_pages;
};

// The page's icon on a pale disc of its colour, painted in the theme in force.
class IconDisc : public QWidget {
public:
    // Keeps a reference to the content, which must outlive the widget; the entries of the static
    // table do.
    IconDisc(const PageContent& content, QWidget* parent)
        : QWidget(parent)
        , m_content(content) {
        setFixedSize(140, 140);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor color = ShellColors::current().*m_content.color;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::translucent(color, look::Alpha::wash));
        painter.drawEllipse(rect());
        const QPixmap icon = appIconPixmap(m_content.icon, color, 64, false, devicePixelRatioF());
        painter.drawPixmap((width() - 64) / 2, (height() - 64) / 2, icon);
    }

private:
    const PageContent& m_content;
};

// The labels stay empty here and are found again by their object names in retranslate, so a name
// changed in one place must be changed in the other.
QWidget* buildPage(const PageContent& content, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(24);
    layout->addStretch();
    auto* circle = new IconDisc(content, page);
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(page);
    title->setObjectName("pageTitle");
    look::setTextRole(title, TextRole::title);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* body = new QLabel(page);
    body->setObjectName("pageBody");
    look::setTone(body, look::Tone::muted);
    look::setTextRole(body, TextRole::subheading);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch();
    return page;
}

} // namespace

OnboardingScreen::OnboardingScreen(Router& router, QWidget* parent)
    : QWidget(parent)
    , m_router(router) {
    setObjectName("page");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    auto* top = new QHBoxLayout;
    top->addStretch();
    m_skip = new LButton(QString(), LButtonVariant::text, this);
    m_skip->setObjectName("skipButton");
    top->addWidget(m_skip);
    layout->addLayout(top);
    m_pages = new QStackedWidget(this);
    for (const PageContent& content : pages)
        m_pages->addWidget(buildPage(content, m_pages));
    layout->addWidget(m_pages, 1);
    m_dots = new PageDots(m_pages, this);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    m_next = new LButton(QString(), LButtonVariant::primary, this);
    m_next->setObjectName("nextButton");
    m_next->setFullWidth(true);
    layout->addWidget(m_next);
    connect(m_skip, &QPushButton::clicked, this,
            [this] { m_router.goNamed(QStringLiteral("login")); });
    connect(m_next, &QPushButton::clicked, this, &OnboardingScreen::next);
    // Connected only after the pages are added: the first page added to an empty QStackedWidget
    // becomes current and emits this signal, and retranslate would then use m_next before it is
    // created.
    connect(m_pages, &QStackedWidget::currentChanged, this, &OnboardingScreen::retranslate);
    retranslate();
}

int OnboardingScreen::currentIndex() const {
    return m_pages->currentIndex();
}

// Out-of-range indexes are clamped, so a drag back from the first page asks for -1 and stays on 0,
// and a drag past the last page doesn't leave the screen.
void OnboardingScreen::showPage(int index) {
    m_pages->setCurrentIndex(std::clamp(index, 0, pageCount - 1));
}

void OnboardingScreen::next() {
    if (currentIndex() < pageCount - 1)
        showPage(currentIndex() + 1);
    else
        m_router.goNamed(QStringLiteral("login"));
}

// Runs at construction, on a language change and on each page change, the last because the next
// button reads differently on the final page.
void OnboardingScreen::retranslate() {
    const OnboardingTexts& texts = OnboardingTexts::current();
    m_skip->setLabel(texts.skip);
    m_next->setLabel(currentIndex() == pageCount - 1 ? texts.getStarted : texts.next);
    for (int i = 0; i < pageCount; ++i) {
        QWidget* page = m_pages->widget(i);
        page->findChild<QLabel*>("pageTitle")->setText(texts.*(pages[i].title));
        page->findChild<QLabel*>("pageBody")->setText(texts.*(pages[i].body));
    }
}

void OnboardingScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// A horizontal drag across the pages turns them, in the reading direction.
void OnboardingScreen::mousePressEvent(QMouseEvent* event) {
    // Remembered as the start of a possible drag; the release measures its distance from here.
    m_pressX = int(event->position().x());
    QWidget::mousePressEvent(event);
}

void OnboardingScreen::mouseReleaseEvent(QMouseEvent* event) {
    // In a left-to-right layout a drag from 200 to 130 gives -70 and turns forward, while right to
    // left the same drag turns back. A distance of 60 or less counts as a tap and turns nothing.
    const int dragged = int(event->position().x()) - m_pressX;
    if (std::abs(dragged) > 60) {
        const bool forward = layoutDirection() == Qt::RightToLeft ? dragged > 0 : dragged < 0;
        showPage(currentIndex() + (forward ? 1 : -1));
    }
    QWidget::mouseReleaseEvent(event);
}
