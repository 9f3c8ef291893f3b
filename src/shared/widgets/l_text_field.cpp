/*
 * Stacks a label, a line edit and a bottom line, and keeps their look in step with the field's
 * state. The setters for the caption, the error and the prefix icon store their value and then
 * call a refresh method, which derives what is shown from the stored values. The edit is built as
 * a SuffixLineEdit, which reserves a right text margin for its suffix and paints the suffix itself
 * once the normal line edit painting is done.
 */
#include "shared/widgets/l_text_field.h"

#include "core/l10n/common_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A line edit that draws a fixed suffix after its text, always on one line.
class SuffixLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    void setSuffix(const QString& suffix) {
        m_suffix = suffix;
        reserveSuffixSpace();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        if (m_suffix.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(ShellColors::current().textSecondary);
        const qreal advance = suffixAdvance();
        // The suffix belongs to a left-to-right text, so it follows it on the right.
        const int trailingIcons = actions().size() > 1 ? 28 : 0;
        // Measured back from the right edge, so the suffix stays put while the text grows. With a
        // width of 300, an advance of 61 and no icon allowance the box starts at 300 - 61 - 14 =
        // 225 and ends 14 px before the edge.
        const QRectF box(width() - advance - 14 - trailingIcons, 0, advance, height());
        // The advance is fractional and a host name has break opportunities
        // (dots, colon): without NoWrap a rounding short of the width wraps it.
        QTextOption option(Qt::AlignVCenter | Qt::AlignLeft);
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(box, m_suffix, option);
    }

    // The style sheet sets the font after construction: the space kept for
    // the suffix follows it.
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            reserveSuffixSpace();
    }

private:
    qreal suffixAdvance() const {
        // Rounded up with one pixel to spare: a measured 47.3 gives 49.
        return std::ceil(QFontMetricsF(font()).horizontalAdvance(m_suffix)) + 1;
    }

    void reserveSuffixSpace() {
        QMargins margins = textMargins();
        // The margin stops typed text from running under the suffix: an advance of 49 reserves 57.
        // An empty suffix gives the space back.
        const int wanted = m_suffix.isEmpty() ? 0 : int(suffixAdvance()) + 8;
        // Style and font events often leave the width as it was; returning here spares the edit a
        // needless new layout.
        if (margins.right() == wanted)
            return;
        margins.setRight(wanted);
        setTextMargins(margins);
    }

private:
    QString m_suffix;
};

} // namespace

std::optional<QString> LTextField::required(const QString& text) {
    // Trimmed for the test alone, so three spaces are refused while the field's text keeps its
    // blanks.
    if (text.trimmed().isEmpty())
        return CommonTexts::current().fieldRequired;
    return std::nullopt;
}

LTextField::LTextField(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_edit(new SuffixLineEdit(this))
    , m_bottomLine(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_label->setTextFormat(Qt::PlainText);
    look::setTone(m_label, look::Tone::muted);
    m_bottomLine->setTextFormat(Qt::PlainText);
    m_bottomLine->setWordWrap(true);
    m_bottomLine->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_bottomLine);
    // A hidden label takes neither a row nor spacing in the layout.
    m_label->setVisible(!label.isEmpty());
    // textEdited, unlike textChanged, is not emitted for a setText() call.
    connect(m_edit, &QLineEdit::textEdited, this, &LTextField::edited);
    // Enter reports the text as it stands; the validator is not run here.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit submitted(m_edit->text()); });
}

void LTextField::setLabel(const QString& label) {
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
}

void LTextField::setHint(const QString& hint) {
    m_edit->setPlaceholderText(hint);
}

void LTextField::setPrefixIcon(const QString& iconName) {
    m_prefixIconName = iconName;
    refreshIcons();
}

void LTextField::setObscureText(bool obscure) {
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

bool LTextField::obscureText() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

void LTextField::setSuffixText(const QString& suffix) {
    // The cast holds because the constructor makes m_edit a SuffixLineEdit; the two must change
    // together.
    static_cast<SuffixLineEdit*>(m_edit)->setSuffix(suffix);
}

void LTextField::setCaption(const QString& caption) {
    m_caption = caption;
    refreshBottomLine();
}

void LTextField::setValidator(Validator validator) {
    m_validator = std::move(validator);
}

void LTextField::setTrailingIcon(const QIcon& icon, const QString& toolTip) {
    if (icon.isNull()) {
        // Deleting the action also takes its icon out of the edit. The pointer is cleared so that
        // a later icon creates a new action.
        delete m_trailingAction;
        m_trailingAction = nullptr;
        return;
    }
    if (!m_trailingAction)
        m_trailingAction = m_edit->addAction(icon, QLineEdit::TrailingPosition);
    m_trailingAction->setIcon(icon);
    m_trailingAction->setToolTip(toolTip);
}

QAction* LTextField::addTrailingAction(const QIcon& icon) {
    // Each call adds another icon. The action is not kept in m_trailingAction, so
    // setTrailingIcon() neither replaces nor removes it.
    return m_edit->addAction(icon, QLineEdit::TrailingPosition);
}

QString LTextField::text() const {
    return m_edit->text();
}

void LTextField::setText(const QString& text) {
    // QLineEdit::setText() moves the cursor to the end and drops the selection and undo history,
    // so writing back the same text must not reach it.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

bool LTextField::validate() {
    // Without a validator this clears the error, even one set through setError(), and the field
    // passes.
    setError(m_validator ? m_validator(m_edit->text()) : std::nullopt);
    return !m_error.has_value();
}

void LTextField::setError(const std::optional<QString>& message) {
    m_error = message;
    m_edit->setProperty("error", m_error.has_value());
    // Changing a dynamic property does not make Qt apply style sheet rules again, so the edit is
    // repolished after it.
    look::repolish(m_edit);
    refreshBottomLine();
}

void LTextField::changeEvent(QEvent* event) {
    // The icon's colour is fixed when it is made, so a new palette needs a new icon from the kept
    // name.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QWidget::changeEvent(event);
}

void LTextField::refreshIcons() {
    if (m_prefixIconName.isEmpty())
        return;
    const QIcon icon = appIcon(m_prefixIconName, ShellColors::current().textSecondary);
    if (!m_prefixAction)
        m_prefixAction = m_edit->addAction(icon, QLineEdit::LeadingPosition);
    m_prefixAction->setIcon(icon);
}

void LTextField::refreshBottomLine() {
    // The error takes the caption's place; m_caption is untouched and comes back once the error is
    // cleared.
    if (m_error) {
        m_bottomLine->setText(*m_error);
        look::setText(m_bottomLine, TextRole::caption, look::Tone::error);
    } else {
        m_bottomLine->setText(m_caption);
        look::setText(m_bottomLine, TextRole::caption, look::Tone::muted);
    }
    m_bottomLine->setVisible(!m_bottomLine->text().isEmpty());
}
