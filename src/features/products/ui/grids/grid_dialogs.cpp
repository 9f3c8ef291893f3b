/*
 * Builds the two dialogs of the product grids, which give their answers in different ways. The
 * column chooser is a local object run with exec, so its caller waits and gets the new list as a
 * return value. The quick creation dialog deletes itself on closing and answers through a signal,
 * because the creation is a task that ends later. While that task runs, a flag and the button's
 * loading state mark the dialog as busy; success closes it, and failure frees it for another try.
 */
#include "features/products/ui/grids/grid_dialogs.h"

#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "features/products/ui/grids/product_grid_model.h"
#include "features/products/ui/product_grid_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

std::optional<QStringList> chooseGridColumns(QWidget* parent, const QList<GridColumn>& columns,
                                             const QStringList& visible) {
    const ProductGridTexts& texts = ProductGridTexts::current();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("columnDialog"));
    dialog.setWindowTitle(texts.columns);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(texts.columns, &dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    look::setTextRole(title, TextRole::heading);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* lines = new QVBoxLayout(list);
    // The boxes belong to the dialog's widget tree. They are read after exec returns, which works
    // because the dialog itself lives until the end of this function.
    QList<std::pair<QString, QCheckBox*>> boxes;
    for (const GridColumn& column : columns) {
        // A required column gets no box, so it cannot be switched off here; its key is put back
        // when the result is built.
        if (column.required)
            continue;
        auto* box = new QCheckBox(gridColumnLabel(column.key), list);
        box->setObjectName(column.key);
        box->setChecked(visible.contains(column.key));
        lines->addWidget(box);
        boxes.append({column.key, box});
    }
    lines->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* save = new LButton(texts.save, LButtonVariant::primary, &dialog);
    save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Escape and closing the window reject as well. None is kept apart from a list, so the caller
    // can tell a cancel from a choice with no optional column.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // With name required, then code, brand and tax, a visible list of name, tax, code and a new
    // tick on brand, the result is name, tax, code, brand. A visible key without a box, such as
    // one no longer among the columns, drops out.
    QStringList chosen;
    for (const GridColumn& column : columns)
        if (column.required)
            chosen << column.key;
    // The ticked keys in the order they were shown before, then the new ones.
    for (const QString& key : visible)
        for (const auto& [boxKey, box] : boxes)
            if (boxKey == key && box->isChecked() && !chosen.contains(key))
                chosen << key;
    // The contains check leaves out the boxes already added by the loop over the visible keys, so
    // this adds just the newly ticked ones, in table order.
    for (const auto& [key, box] : boxes)
        if (box->isChecked() && !chosen.contains(key))
            chosen << key;
    return chosen;
}

QuickCreateDialog::QuickCreateDialog(const QString& kindLabel, Create create, QWidget* parent)
    : QDialog(parent)
    , m_create(std::move(create)) {
    const ProductGridTexts& texts = ProductGridTexts::current();
    setObjectName(QStringLiteral("quickCreateDialog"));
    // The dialog is destroyed once it closes, so it must be created with new, and a caller must
    // not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(360);
    const QString title = texts.addKind.arg(kindLabel);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    look::setTextRole(heading, TextRole::heading);
    layout->addWidget(heading);
    m_name = new LTextField(texts.newName, this);
    m_name->setObjectName(QStringLiteral("nameField"));
    layout->addWidget(m_name);
    m_nameAr = new LTextField(texts.newNameArabic, this);
    m_nameAr->setObjectName(QStringLiteral("nameArField"));
    m_nameAr->lineEdit()->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(m_nameAr);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorLine"));
    // Plain text keeps markup characters inside an error message from being read as rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    look::setTone(m_error, look::Tone::error);
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QuickCreateDialog::save);
    // Return in the first field moves on to the Arabic name; Return there takes the same path as
    // the save button.
    connect(m_name->lineEdit(), &QLineEdit::returnPressed, m_nameAr->lineEdit(),
            qOverload<>(&QWidget::setFocus));
    connect(m_nameAr->lineEdit(), &QLineEdit::returnPressed, this, &QuickCreateDialog::save);
    m_name->lineEdit()->setFocus();
}

// Starts the creation and returns at once; the two callbacks finish the work.
void QuickCreateDialog::save() {
    const QString name = m_name->text().trimmed();
    // The flag is needed besides the button's loading state, because Return in the Arabic name
    // field calls this method without going through the button. It is set before the task starts,
    // so a second call cannot create a second record.
    if (name.isEmpty() || m_saving)
        return;
    m_saving = true;
    m_save->setLoading(true);
    bindTask(
        this, m_create(name, blankAsNone(m_nameAr->text())),
        [this](const QString& id) {
            // The id goes out before the dialog closes, since closing also schedules its deletion.
            emit created(id);
            accept();
        },
        [this](const QString& error) {
            // Only a failure clears the flag, because success closes the dialog. The typed names
            // stay in the fields for the next try.
            m_saving = false;
            m_save->setLoading(false);
            m_error->setText(ProductGridTexts::current().errorPrefix + error);
            m_error->show();
        });
}
