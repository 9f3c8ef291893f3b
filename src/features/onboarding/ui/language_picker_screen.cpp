/*
 * Offers Arabic and English as two cards and, on a click, sets the locale and moves on to
 * onboarding. The cards paint themselves from the theme colours in force and leave the press and
 * release handling to QAbstractButton, whose clicked signal leads to choose. The screen reads its
 * own texts once, in the constructor.
 */
#include "features/onboarding/ui/language_picker_screen.h"

#include "core/theme/locale_notifier.h"
#include "features/onboarding/ui/onboarding_texts.h"
#include "shared/router/router.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/app_logo.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A language card: icon in a tinted circle, title and subtitle. It looks
// pressed (scaled down, coloured border) while held and chooses on release
// over the card only.
class LanguageCard : public QAbstractButton {
public:
    LanguageCard(QString title, QString subtitle, QWidget* parent)
        : QAbstractButton(parent)
        , m_title(std::move(title))
        , m_subtitle(std::move(subtitle)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(150, 170);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reads the member because the title parameter has been moved from by now. The card paints
        // its text itself, so this name is what assistive tools get.
        setAccessibleName(m_title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ShellColors& colors = ShellColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double scale = isDown() ? 0.95 : 1.0;
        // Moving the origin to the centre and back makes the card shrink around its middle: on a
        // 200 wide card the left edge goes from 0 to 100 - 100 * 0.95 = 5. Without it the card
        // would shrink towards the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
        QPainterPath frame;
        // The inset of 2 leaves room for the outline, which is centred on the path: a pen of 2
        // reaches 1 beyond it and would be cut off at the widget's edge.
        frame.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 16, 16);
        painter.fillPath(frame, colors.surface);
        const QColor outline =
            isDown() ? colors.border : look::translucent(colors.border, look::Alpha::half);
        painter.setPen(QPen(isDown() ? colors.primary : outline, isDown() ? 2 : 1));
        painter.drawPath(frame);
        // The frame's pen is still set and would draw an outline around the disc.
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::translucent(colors.primary, look::Alpha::wash));
        const QPointF circle(width() / 2.0, 52);
        painter.drawEllipse(circle, 28, 28);
        // The 32 wide icon starts 16 before the disc's centre on both axes, so its top is at 52 -
        // 16 = 36. The device pixel ratio is passed for a sharp pixmap on scaled displays.
        painter.drawPixmap(
            int(circle.x()) - 16, int(circle.y()) - 16,
            appIconPixmap("language", colors.primary, 32, false, devicePixelRatioF()));
        painter.setFont(look::font(TextRole::title));
        painter.setPen(colors.textPrimary);
        painter.drawText(QRectF(0, 92, width(), 32), Qt::AlignCenter, m_title);
        painter.setFont(look::font(TextRole::caption));
        painter.setPen(colors.textSecondary);
        painter.drawText(QRectF(0, 126, width(), 24), Qt::AlignCenter, m_subtitle);
    }

private:
    QString m_title;
    QString m_subtitle;
};

} // namespace

LanguagePickerScreen::LanguagePickerScreen(LocaleNotifier& locale, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_locale(locale)
    , m_router(router) {
    setObjectName("page");
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(24);
    column->addWidget(new AppLogo(80, this), 0, Qt::AlignHCenter);
    const OnboardingTexts& texts = OnboardingTexts::current();
    auto* title = new QLabel(texts.chooseLanguage, this);
    look::setTextRole(title, TextRole::title);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    auto* arabic = new LanguageCard(texts.arabicName, texts.arabicNameTranslated, this);
    arabic->setObjectName("arabicCard");
    auto* english = new LanguageCard(texts.englishName, texts.englishNameTranslated, this);
    english->setObjectName("englishCard");
    cards->addWidget(arabic);
    cards->addWidget(english);
    column->addLayout(cards);
    auto* holder = new QWidget(this);
    // Keeps the cards from stretching across a wide window: at 420 each gets at most (420 - 16) /
    // 2 = 202.
    holder->setMaximumWidth(420);
    // Setting the layout also makes holder the parent of the widgets in it, which were created as
    // children of the screen.
    holder->setLayout(column);
    outer->addWidget(holder, 0, Qt::AlignHCenter);
    outer->addStretch();
    connect(arabic, &QAbstractButton::clicked, this, [this] { choose(QStringLiteral("ar")); });
    connect(english, &QAbstractButton::clicked, this, [this] { choose(QStringLiteral("en")); });
}

// The locale is set before the navigation, so that the onboarding screen is built with the chosen
// language already in force.
void LanguagePickerScreen::choose(const QString& languageCode) {
    m_locale.setLocale(languageCode);
    m_router.goNamed(QStringLiteral("onboarding"));
}
