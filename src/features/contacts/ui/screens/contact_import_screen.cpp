/*
 * Builds the contact import page and runs one import at a time behind it. A chosen file goes to
 * importFile(), which hands its path to the import service and receives progress steps, then a
 * result or an error. These are kept in members, and render() turns them into what the page shows:
 * the busy button, the progress row, the outcome notes and the list of failed rows. The widgets
 * are built once by the constructor and updated afterwards, except for the error lines, which each
 * render() builds anew.
 */
#include "features/contacts/ui/screens/contact_import_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "shared/theme/look.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An icon and a text, one hint of the fill step.
QWidget* hintLine(const QString& icon, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* mark = new QLabel(row);
    look::setIconPixmap(mark, icon, look::Tone::muted, 18);
    layout->addWidget(mark);
    auto* label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    look::setTextRole(label, TextRole::body);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// render() comes last because it dereferences the button, progress row, notes and list that the
// column callback creates. The order of the four build steps is the order of the cards on the
// page.
ContactImportScreen::ContactImportScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("contactImportScreen"));
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, ContactTexts::current().importContacts);
    QScrollArea* scroll =
        addScrollColumn(layout, this, QStringLiteral("importBody"), [this](QVBoxLayout* column) {
            buildTemplateStep(column);
            buildFillStep(column);
            buildUploadStep(column);
            buildOutcome(column);
        });
    scroll->setObjectName(QStringLiteral("importScroll"));
    render();
}

// A card headed by the step's round number in its colour and its title.
QWidget* ContactImportScreen::stepCard(int step, const QString& title, QWidget* content) {
    auto* body = new QWidget(this);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* badge = new QLabel(QString::number(step), body);
    badge->setObjectName(QStringLiteral("stepBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    look::setComponent(badge, look::Component::pill);
    look::setTextRole(badge, TextRole::label);
    // Step 1 takes the primary tone, step 2 amber and any other number green, so a fourth step
    // would look like the third unless it gets a case here.
    if (step == 1)
        look::setTone(badge, look::Tone::primary);
    else
        look::setHue(badge, step == 2 ? Hue::amber : Hue::green);
    heading->addWidget(badge);
    auto* name = new QLabel(title, body);
    name->setTextFormat(Qt::PlainText);
    look::setTextRole(name, TextRole::subheading);
    heading->addWidget(name, 1);
    lines->addLayout(heading);
    // The content was created as a child of the screen; Qt makes it a child of body here, so it is
    // shown, hidden and destroyed with it.
    lines->addWidget(content);
    return new LCard(body, {}, false, this);
}

// The button is kept in m_template because downloadTemplate() passes it on as the one that shows
// it is busy.
void ContactImportScreen::buildTemplateStep(QVBoxLayout* column) {
    const ContactTexts& texts = ContactTexts::current();
    auto* content = new QWidget(this);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    lines->addWidget(contactCsvLine(texts.templateHint, content));
    m_template = new LButton(texts.templateButton, LButtonVariant::outlined, content);
    m_template->setObjectName(QStringLiteral("templateButton"));
    m_template->setIconName(QStringLiteral("download"));
    connect(m_template, &QPushButton::clicked, this, &ContactImportScreen::downloadTemplate);
    lines->addWidget(m_template, 0, Qt::AlignLeading);
    column->addWidget(stepCard(1, texts.templateButton, content));
}

// Nothing in this card changes once it is built, so no member refers to it.
void ContactImportScreen::buildFillStep(QVBoxLayout* column) {
    const ContactTexts& texts = ContactTexts::current();
    auto* content = new QWidget(this);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(hintLine(QStringLiteral("person"), texts.nameRequiredHint, content));
    lines->addWidget(hintLine(QStringLiteral("phone"), texts.phoneHint, content));
    lines->addWidget(hintLine(QStringLiteral("badge"), texts.flagsHint, content));
    column->addWidget(stepCard(2, texts.fillData, content));
}

void ContactImportScreen::buildUploadStep(QVBoxLayout* column) {
    const ContactTexts& texts = ContactTexts::current();
    auto* content = new QWidget(this);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    m_import = new LButton(texts.importContacts, LButtonVariant::primary, content);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setIconName(QStringLiteral("upload"));
    m_import->setFullWidth(true);
    connect(m_import, &QPushButton::clicked, this, &ContactImportScreen::chooseAndImport);
    lines->addWidget(m_import);
    // The bar and the percentage share this parent, so render() shows or hides both by toggling
    // one widget.
    m_progressRow = new QWidget(content);
    auto* progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(10);
    m_progressBar = makeProgressBar(m_progressRow, QStringLiteral("importProgress"), 1000);
    progress->addWidget(m_progressBar, 1);
    m_percent = new QLabel(m_progressRow);
    m_percent->setObjectName(QStringLiteral("importPercent"));
    look::setText(m_percent, TextRole::caption, look::Tone::muted);
    progress->addWidget(m_percent);
    lines->addWidget(m_progressRow);
    column->addWidget(stepCard(3, texts.uploadFile, content));
}

// These widgets stay in the column for good and render() picks which to show. m_errorLines is the
// layout inside the list card; renderErrors() also finds the parent for its labels through it.
void ContactImportScreen::buildOutcome(QVBoxLayout* column) {
    m_errorCard = new LNote(QStringLiteral("error"), Hue::red, this);
    m_errorCard->setObjectName(QStringLiteral("importErrorCard"));
    column->addWidget(m_errorCard);
    m_importedCard = new LNote(QStringLiteral("check-circle"), Hue::green, this);
    m_importedCard->setObjectName(QStringLiteral("importedCard"));
    column->addWidget(m_importedCard);
    m_failedCard = new LNote(QStringLiteral("warning"), Hue::amber, this);
    m_failedCard->setObjectName(QStringLiteral("failedCard"));
    column->addWidget(m_failedCard);
    auto* lines = new QWidget(this);
    m_errorLines = new QVBoxLayout(lines);
    m_errorLines->setContentsMargins(0, 0, 0, 0);
    m_errorLines->setSpacing(4);
    m_errorList = new LCard(lines, {}, false, this);
    m_errorList->setObjectName(QStringLiteral("importErrorList"));
    column->addWidget(m_errorList);
}

// Takes a share from 0 to 1. The import calls this for each step instead of render(), so progress
// does not rebuild the error lines. The 1e-9 makes up for binary rounding: 0.29 * 100 comes out
// just below 29 and would be cut to 28, while 0.999 still gives 99.
void ContactImportScreen::setProgress(double progress) {
    m_progress = progress;
    // The whole percentage, its fraction dropped.
    m_percent->setText(
        ContactTexts::current().progressPercent.arg(int(std::floor(progress * 100 + 1e-9))));
    showProgressShare(m_progressBar, progress);
}

// Change the members first, then call this. One result can show two notes: 8 imported and 2 failed
// gives the green and the amber one, while 0 and 0 gives neither. The red note never joins them,
// as importFile() clears both outcomes at the start and each ending sets just one.
void ContactImportScreen::render() {
    const ContactTexts& texts = ContactTexts::current();
    m_import->setLoading(m_importing);
    m_progressRow->setVisible(m_importing);
    setProgress(m_progress);
    if (m_error)
        m_errorCard->showText(*m_error);
    else
        m_errorCard->hide();
    if (m_result && m_result->imported > 0)
        m_importedCard->showText(texts.contactsImported(m_result->imported));
    else
        m_importedCard->hide();
    if (m_result && m_result->failed > 0)
        m_failedCard->showText(texts.importErrors(m_result->failed));
    else
        m_failedCard->hide();
    renderErrors();
}

// The first errors, each in the error colour, then how many more there are.
void ContactImportScreen::renderErrors() {
    // takeAt() only detaches an item, so the label and its layout item are deleted separately. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_errorLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ContactImportError> errors =
        m_result ? m_result->errors : QList<ContactImportError>{};
    // With no messages to list the card stays hidden even if rows failed; the amber note then
    // gives the count alone.
    m_errorList->setVisible(m_result && m_result->failed > 0 && !errors.isEmpty());
    if (errors.isEmpty())
        return;
    const ContactTexts& texts = ContactTexts::current();
    QWidget* host = m_errorLines->parentWidget();
    const auto addLine = [&](const QString& text) {
        auto* line = new QLabel(text, host);
        line->setObjectName(QStringLiteral("importErrorLine"));
        // Plain text keeps QLabel from reading markup into a message that happens to contain tags.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        look::setText(line, TextRole::caption, look::Tone::error);
        m_errorLines->addWidget(line);
        // A label added to a shown layout would appear one event pass later:
        // shown now, the outcome is on screen when the import says it finished.
        line->show();
    };
    for (qsizetype i = 0; i < std::min<qsizetype>(shownErrors, errors.size()); ++i) {
        const QString& message = errors[i].message;
        // The row number is filled in first and the message last, so a "%1" inside a message is
        // shown as it is and not taken for a placeholder. The service's phoneExists marker is
        // swapped for its translated text; other messages are shown unchanged.
        addLine(
            texts.errorRow.arg(errors[i].row)
                .arg(message == ContactImportService::phoneExists ? texts.phoneExists : message));
    }
    // m_result is set here, since without it the error list is empty and the method has returned.
    // The remainder is counted from the failed total: with a limit of 20, 27 failed rows would
    // give a line for 7 more.
    if (m_result->failed > shownErrors)
        addLine(texts.moreErrors(m_result->failed - shownErrors));
}

void ContactImportScreen::chooseAndImport() {
    if (m_importing)
        return;
    // Without a path nothing changes: the last outcome stays on the page, because only
    // importFile() clears it.
    const std::optional<QString> path =
        FileDialogs::openCsvFile(this, ContactTexts::current().importContacts);
    if (path)
        importFile(*path);
}

// Leaving the screen does not stop an import: the remaining rows are still
// written.
void ContactImportScreen::importFile(const QString& path) {
    // Checked here too because this method is public and can be reached without chooseAndImport();
    // two runs would overwrite each other's progress and outcome.
    if (m_importing)
        return;
    // The state is reset and drawn before the service is called, so the first progress step meets
    // a visible row at zero and no outcome of an earlier import.
    m_importing = true;
    m_progress = 0;
    m_error.reset();
    m_result.reset();
    render();
    auto importing = m_services.importer.importFromCsv(
        path, [this](double progress) { setProgress(progress); }, this);
    bindTask(
        this, std::move(importing),
        [this](const ContactImportResult& result) {
            // The members and widgets are settled before the signal goes out, so a listener finds
            // isImporting() false and result() filled, and can start another import right away.
            m_importing = false;
            m_result = result;
            render();
            emit importFinished();
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "contact import failed:" << error;
            // m_result is still empty from the reset at the start, so a listener can tell a failed
            // import by result() having no value.
            m_importing = false;
            m_error = error;
            render();
            emit importFinished();
        });
}

void ContactImportScreen::downloadTemplate() {
    downloadContactTemplate(this, m_template, m_services.exporter);
}
