/*
 * Shows the print settings as five cards and writes the user's changes to the settings store.
 * Switches, printer, paper, language and logo go to the store at once, and its changed signal runs
 * refresh(), which copies the stored state back to those controls. The four receipt texts work
 * differently: they wait for the save button, are mirrored on each edit into a draft if one was
 * supplied, and are left alone by refresh(). A language change throws the whole content away and
 * runs build() again, carrying the typed texts across.
 */
#include "features/printing/ui/print_settings_screen.h"

#include "core/utils/log_categories.h"
#include "features/printing/ui/printing_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/tap_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The order ties three places together: the rows in buildDesignSection(), the checkboxes in
// m_design and the loop in refresh(). Moving one entry without its row would put a caption beside
// the wrong switch. showLogo is left out because its checkbox sits in the logo section.
constexpr std::array designSwitches{PrintSwitch::showOrderNumber, PrintSwitch::showDate,
                                    PrintSwitch::showCustomerName, PrintSwitch::showTaxNumber,
                                    PrintSwitch::showPaymentDetails};
// Indexed by the combo box entry, so it must follow the order in which buildPrinterSection() adds
// the names: entry 0 is bluetooth, 1 usb, 2 network.
constexpr std::array printerTypes{PrinterType::bluetooth, PrinterType::usb, PrinterType::network};
constexpr std::array receiptLanguages{ReceiptLanguage::followApp, ReceiptLanguage::alwaysArabic,
                                      ReceiptLanguage::alwaysEnglish};

QLabel* iconLabel(const QString& icon, QWidget* parent) {
    auto* label = new QLabel(parent);
    look::setIconPixmap(label, icon, look::Tone::muted, 20);
    return label;
}

// An icon, a caption with an optional subtitle, and a control at the end.
QWidget* settingRow(const QString& icon, const QString& caption, QWidget* control, QWidget* parent,
                    const QString& subtitle = {}) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(icon, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* captionLabel = new QLabel(caption, row);
    captionLabel->setTextFormat(Qt::PlainText);
    captionLabel->setWordWrap(true);
    texts->addWidget(captionLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, row);
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        look::setText(sub, TextRole::caption, look::Tone::muted);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    // Callers create the control without a parent; the row takes it over here and so deletes it. A
    // null control gives a row with texts alone.
    if (control) {
        control->setParent(row);
        layout->addWidget(control);
    }
    return row;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    look::setComponent(line, look::Component::divider);
    return line;
}

// A section's body: a column of rows, thin dividers between them when asked.
QVBoxLayout* sectionColumn(QWidget* section, int spacing) {
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The divider goes before a row and only if the column already holds something, so none stands at
// the top or the bottom: three rows make five items, row, divider, row, divider, row.
void addDivided(QVBoxLayout* column, QWidget* row) {
    if (column->count() > 0)
        column->addWidget(divider(row->parentWidget()));
    column->addWidget(row);
}

// Two lines is the height, not a limit on the text, which scrolls when longer. With a line spacing
// of 17 pixels the field is 2 * 17 + 22 = 56 high.
QPlainTextEdit* twoLineField(const QString& name, const QString& hint, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // Tab would otherwise insert a tab character and keep keyboard users in the field.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(2 * line + 22);
    return edit;
}

// Puts a caption above a field made elsewhere; the box becomes the field's parent, whatever parent
// it was created with.
QWidget* labelled(const QString& caption, const QString& icon, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconLabel(icon, box));
    auto* label = new QLabel(caption, box);
    label->setTextFormat(Qt::PlainText);
    look::setText(label, TextRole::caption, look::Tone::muted);
    head->addWidget(label, 1);
    layout->addLayout(head);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

} // namespace

// The layout must exist before build(), which adds the content to it. The store is connected here,
// not in build(), so that a rebuild after a language change doesn't add a second connection; it
// comes after build() because refresh() uses the widgets unchecked.
PrintSettingsScreen::PrintSettingsScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("printSettingsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    connect(&m_services.store, &PrintSettingsStore::changed, this, &PrintSettingsScreen::refresh);
}

// Creates the whole content and points the widget members at it, so it can run again once the old
// content has been taken out of the layout. The sections use m_content as their parent and
// addSection() fills m_column, so both are set before the first section is built. refresh() comes
// last, when the controls it writes to exist.
void PrintSettingsScreen::build() {
    const PrintTexts& texts = PrintTexts::current();
    setWindowTitle(texts.printSettings);
    m_content = new QWidget(this);
    auto* outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 0);
    auto* title = new QLabel(texts.printSettings, m_content);
    title->setObjectName(QStringLiteral("printSettingsTitle"));
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_save = new LButton(texts.save, LButtonVariant::text, m_content);
    m_save->setObjectName(QStringLiteral("printSettingsSave"));
    m_save->setIconName(QStringLiteral("check"));
    header->addWidget(m_save);
    outer->addLayout(header);
    auto* scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 32);
    m_column->setSpacing(8);
    addSection(texts.businessLogo, buildLogoSection());
    addSection(texts.receiptSettings, buildTextsSection());
    addSection(texts.receiptDesign, buildDesignSection());
    addSection(texts.printer, buildPrinterSection());
    addSection(texts.receiptLanguage, buildLanguageSection());
    m_column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    layout()->addWidget(m_content);
    connect(m_save, &QPushButton::clicked, this, &PrintSettingsScreen::saveTexts);
    const PrintSettings& state = m_services.store.state();
    // The pointer may be null, and the optional behind it may be empty; only a draft that is
    // really there wins over the stored texts. With header A in the store and B in the draft, the
    // field shows B.
    const ReceiptTextsInput shown = m_services.draft && *m_services.draft
                                        ? **m_services.draft
                                        : ReceiptTextsInput{.header = state.header,
                                                            .footer = state.footer,
                                                            .currencySymbol = state.currencySymbol,
                                                            .taxRegNumber = state.taxRegNumber};
    m_header->setPlainText(shown.header);
    m_footer->setPlainText(shown.footer);
    m_currency->setText(shown.currencySymbol);
    m_taxReg->setText(shown.taxRegNumber);
    // Connected only after the fields are filled, so that showing stored texts doesn't itself
    // create a draft.
    if (m_services.draft) {
        // Each edit rewrites the whole draft from all four fields, so it matches what is on
        // screen. The draft lives outside the screen, so text not yet saved comes back the next
        // time build() runs with the same draft.
        const auto keepDraft = [this] {
            *m_services.draft = ReceiptTextsInput{.header = m_header->toPlainText(),
                                                  .footer = m_footer->toPlainText(),
                                                  .currencySymbol = m_currency->text(),
                                                  .taxRegNumber = m_taxReg->text()};
        };
        connect(m_header, &QPlainTextEdit::textChanged, this, keepDraft);
        connect(m_footer, &QPlainTextEdit::textChanged, this, keepDraft);
        connect(m_currency, &LTextField::edited, this, keepDraft);
        connect(m_taxReg, &LTextField::edited, this, keepDraft);
    }
    refresh();
}

void PrintSettingsScreen::addSection(const QString& title, QWidget* body) {
    if (m_column->count() > 0)
        m_column->addSpacing(16);
    auto* heading = new QLabel(title, m_content);
    heading->setTextFormat(Qt::PlainText);
    look::setText(heading, TextRole::subheading, look::Tone::primary);
    m_column->addWidget(heading);
    m_column->addWidget(new LCard(body, {}, false, m_content));
}

QWidget* PrintSettingsScreen::buildLogoSection() {
    const PrintTexts& texts = PrintTexts::current();
    auto* section = new QWidget(m_content);
    QVBoxLayout* layout = sectionColumn(section, 12);
    m_logoFrame = new QLabel(section);
    m_logoFrame->setObjectName(QStringLiteral("logoFrame"));
    m_logoFrame->setFixedHeight(100);
    m_logoFrame->setAlignment(Qt::AlignCenter);
    look::setComponent(m_logoFrame, look::Component::well);
    layout->addWidget(m_logoFrame);
    auto* buttons = new QHBoxLayout;
    auto* upload = new LButton(texts.uploadLogo, LButtonVariant::outlined, section);
    upload->setObjectName(QStringLiteral("uploadLogo"));
    upload->setIconName(QStringLiteral("upload"));
    buttons->addWidget(upload, 1);
    m_remove = new LButton(texts.removeLogo, LButtonVariant::outlined, section);
    m_remove->setObjectName(QStringLiteral("removeLogo"));
    m_remove->setIconName(QStringLiteral("delete"));
    m_remove->setAccent(LButtonAccent::error);
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);
    m_showLogo = new QCheckBox;
    m_showLogo->setObjectName(QStringLiteral("showLogo"));
    layout->addWidget(
        settingRow(QStringLiteral("eye"), texts.showLogoOnReceipt, m_showLogo, section));
    connect(upload, &QPushButton::clicked, this, &PrintSettingsScreen::chooseLogo);
    connect(m_remove, &QPushButton::clicked, this, &PrintSettingsScreen::removeLogo);
    // clicked isn't emitted by setChecked(), so refresh() can set the box without toggling the
    // store again. The handler flips the stored value rather than passing the box's state; the two
    // agree because refresh() sets the box from the store.
    connect(m_showLogo, &QCheckBox::clicked, this,
            [this] { m_services.store.toggle(PrintSwitch::showLogo); });
    return section;
}

QWidget* PrintSettingsScreen::buildTextsSection() {
    const PrintTexts& texts = PrintTexts::current();
    auto* section = new QWidget(m_content);
    QVBoxLayout* layout = sectionColumn(section, 12);
    m_header = twoLineField(QStringLiteral("receiptHeader"), texts.receiptHeaderHint, section);
    m_footer = twoLineField(QStringLiteral("receiptFooter"), texts.receiptFooterHint, section);
    layout->addWidget(labelled(texts.receiptHeader, QStringLiteral("store"), m_header, section));
    layout->addWidget(labelled(texts.receiptFooter, QStringLiteral("receipt"), m_footer, section));
    m_currency = new LTextField(texts.currencySymbol, section);
    m_currency->setObjectName(QStringLiteral("currencySymbol"));
    m_currency->setHint(texts.currencySymbolHint);
    m_currency->setPrefixIcon(QStringLiteral("currency"));
    m_taxReg = new LTextField(texts.taxRegNumber, section);
    m_taxReg->setObjectName(QStringLiteral("taxRegNumber"));
    m_taxReg->setHint(texts.taxRegNumberHint);
    m_taxReg->setPrefixIcon(QStringLiteral("percent"));
    for (LTextField* field : {m_currency, m_taxReg}) {
        // Symbols and registration numbers read left to right in both languages.
        field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        layout->addWidget(field);
    }
    return section;
}

QWidget* PrintSettingsScreen::buildDesignSection() {
    const PrintTexts& texts = PrintTexts::current();
    const std::array<std::pair<QString, QString>, 5> rows{{
        {QStringLiteral("numbers"), texts.showOrderNumber},
        {QStringLiteral("calendar"), texts.showDateTime},
        {QStringLiteral("person"), texts.showCustomerName},
        {QStringLiteral("receipt"), texts.showTaxNumber},
        {QStringLiteral("card"), texts.showPaymentDetails},
    }};
    auto* section = new QWidget(m_content);
    QVBoxLayout* layout = sectionColumn(section, 0);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        auto* box = new QCheckBox;
        box->setObjectName(PrintSettingsStore::switchKey(designSwitches[index]));
        m_design[index] = box;
        addDivided(layout, settingRow(rows[index].first, rows[index].second, box, section));
        // Copied for each row, since the handler runs long after the loop and its index are gone.
        const PrintSwitch which = designSwitches[index];
        connect(box, &QCheckBox::clicked, this, [this, which] { m_services.store.toggle(which); });
    }
    return section;
}

QWidget* PrintSettingsScreen::buildPrinterSection() {
    const PrintTexts& texts = PrintTexts::current();
    auto* section = new QWidget(m_content);
    QVBoxLayout* layout = sectionColumn(section, 0);
    m_printerType = new QComboBox;
    m_printerType->setObjectName(QStringLiteral("printerType"));
    for (const QString& name : {texts.bluetooth, texts.usb, texts.network})
        m_printerType->addItem(name);
    addDivided(layout,
               settingRow(QStringLiteral("print"), texts.printerType, m_printerType, section));
    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_paper = new QButtonGroup(segments);
    m_paper->setExclusive(true);
    // The group's ids carry the paper size: 0 is 58 mm and 1 is 80 mm. The click handler and
    // refresh() both rely on these numbers. id goes up only after the button's name and id have
    // been set from it.
    int id = 0;
    for (const QString& caption : {texts.paper58, texts.paper80}) {
        auto* segment = new QPushButton(caption, segments);
        segment->setObjectName(id == 0 ? QStringLiteral("paper58") : QStringLiteral("paper80"));
        segment->setCheckable(true);
        look::setComponent(segment, look::Component::segment);
        m_paper->addButton(segment, id++);
        segmentRow->addWidget(segment);
    }
    addDivided(layout, settingRow(QStringLiteral("ruler"), texts.paperSize, segments, section));
    m_autoPrint = new QCheckBox;
    m_autoPrint->setObjectName(QStringLiteral("autoPrint"));
    addDivided(layout, settingRow(QStringLiteral("receipt"), texts.autoPrint, m_autoPrint, section,
                                  texts.autoPrintSubtitle));
    // activated is emitted for the user's choice only, so setCurrentIndex() in refresh() doesn't
    // write back to the store. The range check guards the array lookup.
    connect(m_printerType, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(printerTypes.size()))
            m_services.store.setPrinterType(printerTypes[std::size_t(index)]);
    });
    connect(m_paper, &QButtonGroup::idClicked, this, [this](int chosen) {
        m_services.store.setPaperSize(chosen == 1 ? ThermalPaperSize::mm80
                                                  : ThermalPaperSize::mm58);
    });
    connect(m_autoPrint, &QCheckBox::clicked, this, [this] { m_services.store.toggleAutoPrint(); });
    return section;
}

QWidget* PrintSettingsScreen::buildLanguageSection() {
    const PrintTexts& texts = PrintTexts::current();
    const std::array<std::pair<QString, QString>, 3> rows{{
        {QStringLiteral("globe"), texts.followApp},
        {QStringLiteral("language"), texts.alwaysArabic},
        {QStringLiteral("language"), texts.alwaysEnglish},
    }};
    auto* section = new QWidget(m_content);
    QVBoxLayout* layout = sectionColumn(section, 0);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ReceiptLanguage language = receiptLanguages[index];
        auto* row = new TapFrame(section);
        // A tap only tells the store; the check mark moves when the store reports the change and
        // refresh() shows the mark of the chosen language and hides the others.
        connect(row, &TapFrame::tapped, this,
                [this, language] { m_services.store.setReceiptLanguage(language); });
        row->setObjectName(QStringLiteral("language:") + receiptLanguageName(language));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* check = new QLabel;
        look::setIconPixmap(check, QStringLiteral("check-circle"), look::Tone::primary, 22,
                            look::IconStyle::filled);
        m_languageChecks[index] = check;
        rowLayout->addWidget(settingRow(rows[index].first, rows[index].second, check, row));
        addDivided(layout, row);
    }
    return section;
}

// Runs at the end of build() and on each change the store reports. It must leave the four receipt
// texts out: a toggled switch would otherwise wipe what the user has typed but not saved.
void PrintSettingsScreen::refresh() {
    const PrintSettings& state = m_services.store.state();
    if (state.logo) {
        QImage image = QImage::fromData(*state.logo);
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels and then marked with the ratio, so the logo stays sharp on dense
        // screens. At ratio 2 the box is 800 by 184 pixels: a 1000 by 1000 logo becomes 184 by
        // 184, shown as 92 by 92, which fits the frame's fixed height of 100. Smaller logos are
        // enlarged to the same box.
        QPixmap picture = QPixmap::fromImage(
            image.scaled(QSize(400, 92) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        look::clearIcon(m_logoFrame);
        m_logoFrame->setPixmap(picture);
    } else {
        look::setIconPixmap(m_logoFrame, QStringLiteral("image"), look::Tone::faint, 48);
    }
    m_remove->setVisible(state.logo.has_value());
    m_showLogo->setChecked(state.showLogo);
    for (std::size_t index = 0; index < designSwitches.size(); ++index)
        m_design[index]->setChecked(state.isOn(designSwitches[index]));
    // Uses the enum's number as the entry index, so PrinterType must number its values in the
    // order of printerTypes.
    m_printerType->setCurrentIndex(int(state.printerType));
    // Checking one button is enough; the exclusive group unchecks the other.
    m_paper->button(state.paperSize == ThermalPaperSize::mm80 ? 1 : 0)->setChecked(true);
    m_autoPrint->setChecked(state.autoPrint);
    for (std::size_t index = 0; index < receiptLanguages.size(); ++index)
        m_languageChecks[index]->setVisible(state.receiptLanguage == receiptLanguages[index]);
}

void PrintSettingsScreen::chooseLogo() {
    const PrintTexts& texts = PrintTexts::current();
    const QString file = QFileDialog::getOpenFileName(
        this, texts.chooseLogo, {},
        texts.imageFiles + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    // The file dialog returns an empty name when the user cancels, which ends here with no change
    // and no message.
    if (file.isEmpty())
        return;
    uploadLogo(file);
}

// Checks the file by its content, since a name matching the dialog's filter proves nothing. An
// empty file or one Qt can't decode gives a null image, and the stored logo stays as it was. The
// store gets the file's own bytes, not the scaled picture that refresh() shows.
void PrintSettingsScreen::uploadLogo(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUi).noquote() << "PrintSettingsScreen: cannot read" << fileName << ":"
                                  << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (QImage::fromData(bytes).isNull()) {
        MessageBar::show(this, PrintTexts::current().fileNotImage, 4000,
                         ShellColors::current().danger);
        return;
    }
    m_services.store.setLogo(bytes);
    MessageBar::show(this, PrintTexts::current().logoUploaded);
}

void PrintSettingsScreen::removeLogo() {
    m_services.store.removeLogo();
    MessageBar::show(this, PrintTexts::current().logoRemoved);
}

// The save button is the only way the texts reach the store from this screen. The draft is emptied
// after the save, so the next build() shows the stored texts unless a new edit has started another
// draft.
void PrintSettingsScreen::saveTexts() {
    m_services.store.saveTexts({
        .header = m_header->toPlainText(),
        .footer = m_footer->toPlainText(),
        .currencySymbol = m_currency->text(),
        .taxRegNumber = m_taxReg->text(),
    });
    if (m_services.draft)
        m_services.draft->reset();
    MessageBar::show(this, PrintTexts::current().settingsSaved);
}

// Builds the content anew instead of retranslating each widget. The typed texts are read first
// because build() points the members at new fields, and they are put back last because build()
// fills those with the draft or the stored texts; without a draft, unsaved typing would be lost.
void PrintSettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_content)
        return;
    // Captions, hints and entries in the new language; typed texts stay.
    const ReceiptTextsInput typed{.header = m_header->toPlainText(),
                                  .footer = m_footer->toPlainText(),
                                  .currencySymbol = m_currency->text(),
                                  .taxRegNumber = m_taxReg->text()};
    // Other widgets of the window still receive this event: delete later.
    m_content->hide();
    layout()->removeWidget(m_content);
    // The old content exists until the event loop deletes it, so for that time two sets of widgets
    // carry the same object names.
    m_content->deleteLater();
    build();
    m_header->setPlainText(typed.header);
    m_footer->setPlainText(typed.footer);
    m_currency->setText(typed.currencySymbol);
    m_taxReg->setText(typed.taxRegNumber);
}
