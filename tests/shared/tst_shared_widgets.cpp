/*
 * Exercises the shared widgets, the theme's colours and a few input rules by building real
 * widgets, sending them clicks, keys and wheel events, and then reading their state, their signals
 * or their painted pixels. Checks on looks set a theme first and compare a grabbed image with the
 * colours of `ShellColors::current()`; the one on icon placement paints into a recording device
 * instead of an image. The helpers before the class supply that device, a value field of each kind
 * with a way to read it back, and a wheel event that travels as a real one does. Theme, palette
 * and locale are shared by the whole process, so a test that changes the locale or the palette has
 * to put it back for those after it.
 */
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/theme/theme_applier.h"
#include "shared/widgets/dialog_backdrop.h"
#include "shared/widgets/l_amount_text.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"
#include "shared/widgets/typed_number_validator.h"
#include "support/shell_theme.h"
#include "support/test_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QStringListModel>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>

namespace {

// A paint device that keeps where a widget draws pixmaps (icons) and text,
// in the widget's own coordinates, and draws nothing else.
class DrawingRecorder : public QPaintDevice {
public:
    explicit DrawingRecorder(QSize size)
        : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<QRectF>& pixmaps() const { return m_engine.pixmaps; }
    // Unites the runs, since one caption may reach the engine in several pieces. With no text
    // drawn the result is an empty rectangle, which callers should check before measuring from it.
    QRectF text() const {
        QRectF all;
        for (const QRectF& run : m_engine.texts)
            all |= run;
        return all;
    }

protected:
    // Painters and fonts size themselves by these answers. All four resolutions are 96 dots per
    // inch, and the millimetres agree with them: 25.4 / 96 is 254 / 960, so a width of 400 pixels
    // gives 105 after integer division.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        // At a ratio of 1 the recorded rectangles are in the same units as the widget's own
        // geometry.
        case PdmDevicePixelRatio:
            return 1;
        // The same ratio of 1 in Qt's fixed-point form, so the two answers agree.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Claims every paint feature, so that QPainter passes its calls on with the transform left to
    // the engine instead of working around missing abilities. The engine therefore maps each
    // rectangle itself before storing it.
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& state) override {
            // The state carries a valid transform only when its flag is set; on other changes the
            // last one stays in force.
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override {
            pixmaps << transform.mapRect(target);
        }
        // The origin lies on the baseline, not at the top of the text. With a baseline at 20, an
        // ascent of 12 and a descent of 4, the stored rectangle runs from 8 to 24.
        void drawTextItem(const QPointF& origin, const QTextItem& item) override {
            texts << transform.mapRect(QRectF(origin.x(), origin.y() - item.ascent(), item.width(),
                                              item.ascent() + item.descent()));
        }
        // The base class turns rectangles and lines into paths or polygons, so these two empty
        // bodies swallow backgrounds and outlines as well.
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        QTransform transform;
        QList<QRectF> pixmaps;
        QList<QRectF> texts;
    };
    // Mutable because `paintEngine()` is const in the base class yet must hand out an engine that
    // can be changed.
    mutable Engine m_engine;
    QSize m_size;
};

// A value field of the given kind, its value halfway so that a step either
// way changes it, and its value read back.
QWidget* valueField(const QString& kind, QWidget* parent) {
    if (kind == "date field") {
        auto* date = new QDateEdit(QDate(2026, 12, 17), parent);
        date->setDisplayFormat("yyyy-MM-dd");
        date->setCalendarPopup(true);
        date->setMinimumDate(QDate(2020, 1, 1));
        return date;
    }
    if (kind == "spin box") {
        auto* spin = new QSpinBox(parent);
        spin->setValue(50);
        return spin;
    }
    if (kind == "decimal spin box") {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setValue(50.5);
        return spin;
    }
    if (kind == "drop-down") {
        auto* combo = new QComboBox(parent);
        combo->addItems({"Cash", "Bank", "Receivable"});
        combo->setCurrentIndex(1);
        return combo;
    }
    // Any kind not named above ends here, so a misspelt kind quietly gives a slider.
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setValue(50);
    return slider;
}

// The value comes back as a QVariant so that one comparison serves every kind: a date, a whole or
// decimal number, or the index of the chosen row. `field` must be one of the five types that
// `valueField` makes, since the last cast is used without a check.
QVariant fieldValue(const QWidget* field) {
    if (const auto* date = qobject_cast<const QDateEdit*>(field))
        return date->date();
    if (const auto* spin = qobject_cast<const QSpinBox*>(field))
        return spin->value();
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(field))
        return spin->value();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentIndex();
    return qobject_cast<const QSlider*>(field)->value();
}

// One notch of the wheel towards the user at `at` in `window`, delivered as
// the window system delivers it: to the widget under the pointer, given to
// its parents while none accepts it, focusing a widget that takes the focus
// by the wheel on the way.
void wheelNotchAt(QWidget* window, QPoint at) {
    // `childAt` finds the innermost visible child, which for a compound field may be a part of it
    // such as its line edit. It gives null where no child lies, and then the window itself takes
    // the event.
    QWidget* under = window->childAt(at);
    if (!under)
        under = window;
    // The angle is in eighths of a degree, so 120 is the 15 degrees of a common wheel's notch, and
    // the minus sign moves the view down. The position is given twice, in the receiver's
    // coordinates and in the screen's.
    QWheelEvent notch(under->mapFrom(window, QPointF(at)), window->mapToGlobal(QPointF(at)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // QApplication lets the wheel move the focus only for events marked as coming from the window
    // system. Without the mark, a check that the field did not take the focus would pass for any
    // focus policy.
    QSpontaneKeyEvent::setSpontaneous(&notch);
    // Sent through `notify` because `sendEvent` would clear the mark just set. The call returns
    // after delivery, so the event may live on the stack.
    qApp->notify(under, &notch);
}

} // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in `_data` adds.
// `QFETCH` finds a column by its name and type, so the variables in a test must match the
// `addColumn` calls exactly.
class TestSharedWidgets : public QObject {
    Q_OBJECT
private slots:
    // Captions, placeholders and grouped amounts below are compared as English text, so the
    // machine's own locale must not decide them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }

    void loadingButtonIgnoresTaps() {
        LButton button("Save");
        button.setIconName("check");
        QSignalSpy clicked(&button, &QPushButton::clicked);
        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        // The icon is taken away for as long as the button loads, and it must return below without
        // being set again.
        QVERIFY(button.icon().isNull());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        button.setLoading(false);
        QVERIFY(!button.icon().isNull());
        QTest::mouseClick(&button, Qt::LeftButton);
        // Exactly one click: the one made while loading was dropped, not kept for later.
        QCOMPARE(clicked.count(), 1);
    }

    // A button its owner disabled stays so through a new theme and a new
    // caption; its own loading still disables and enables it.
    void ownerDisabledButtonStaysDisabled() {
        LButton button("Order approved — cannot edit", LButtonVariant::text);
        button.setIconName("lock");
        button.setEnabled(false);
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, Qt::black);
        // Changes the palette of the whole application, so the button hears of it as it would of a
        // new theme. The old one is put back further down, and that second change must not enable
        // the button either.
        QApplication::setPalette(dark);
        QVERIFY(!button.isEnabled());
        button.setLabel("Locked");
        QVERIFY(!button.isEnabled());
        QApplication::setPalette(before);
        QVERIFY(!button.isEnabled());
        // The opposite case: nobody disabled this button, so the end of its loading has to enable
        // it again.
        LButton save("Save");
        save.setLoading(true);
        QVERIFY(!save.isEnabled());
        save.setLoading(false);
        QVERIFY(save.isEnabled());
    }

    // A text painted on a right-to-left row in its own direction when it
    // reads left to right: a Latin name keeps its full stop at its end, a
    // number its "#" before it; it paints as it would on a left-to-right row
    // at the same edge. An Arabic text keeps the row's direction.
    void paintedTextKeepsItsOwnDirection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sameAsLeftToRight");
        QTest::newRow("latin name with a full stop") << "Gulf Traders Co." << true;
        QTest::newRow("number with letters") << "#ORD-0697" << true;
        QTest::newRow("negative amount") << "-12.50" << true;
        QTest::newRow("arabic name") << QString::fromUtf8("شركة الخليج.") << false;
    }
    void paintedTextKeepsItsOwnDirection() {
        QFETCH(QString, text);
        QFETCH(bool, sameAsLeftToRight);
        const QFont font = QApplication::font();
        // Paints the text twice on equal white images, with only the row's direction different.
        // `AlignAbsolute` keeps `AlignRight` from being mirrored, so both texts sit at the right
        // edge and a difference can come only from the order of the characters.
        const auto paint = [&](Qt::LayoutDirection row) {
            QImage image(240, 30, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setLayoutDirection(row);
            tile::drawElidedText(&painter, image.rect(), Qt::AlignRight | Qt::AlignAbsolute, text,
                                 font, Qt::black);
            return image;
        };
        // Equal means equal in every pixel. The Arabic name must differ: its full stop stands at
        // the left end when read right to left, and at the right end when the base direction is
        // left to right.
        QCOMPARE(paint(Qt::RightToLeft) == paint(Qt::LeftToRight), sameAsLeftToRight);
    }

    // The rows number the changes that might enable a button by accident; the number picks the
    // branch in the test below.
    void disabledButtonStaysDisabled_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("new palette") << 0;
        QTest::newRow("new caption") << 1;
        QTest::newRow("new icon") << 2;
        QTest::newRow("loading left as it was") << 3;
    }
    void disabledButtonStaysDisabled() {
        QFETCH(int, change);
        // The button gets a parent so that a new palette can reach it from its page, not only by a
        // call on the button itself.
        QWidget page;
        auto* button = new LButton("Save", LButtonVariant::primary, &page);
        button->setIconName("check");
        button->setEnabled(false);
        switch (change) {
        case 0: {
            QPalette palette = page.palette();
            palette.setColor(QPalette::Button, Qt::darkRed);
            page.setPalette(palette);
            break;
        }
        case 1:
            button->setLabel("Store");
            break;
        case 2:
            button->setIconName("receipt");
            break;
        default:
            // Ending a loading that never began must not be taken as permission to enable the
            // button.
            button->setLoading(false);
            break;
        }
        QVERIFY(!button->isEnabled());
        // The spy starts after the change, so it counts only the click that follows.
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
    }

    void wideButtonCentresIconBeforeCaption_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("label");
        QTest::newRow("left to right") << Qt::LeftToRight << "Save";
        QTest::newRow("right to left") << Qt::RightToLeft << "حفظ";
    }
    void wideButtonCentresIconBeforeCaption() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, label);
        const auto plain = shellThemeForTest(ShellColors::light());
        LButton button(label);
        button.setIconName("check");
        // The caption and icon need far less than 400 pixels, which leaves wide margins whose
        // difference can be measured.
        button.setFullWidth(true);
        button.setLayoutDirection(direction);
        button.resize(400, 44);
        DrawingRecorder recorder(button.size());
        {
            // As on screen, where a painter opened on a widget takes its direction.
            QPainter painter(&recorder);
            painter.setLayoutDirection(direction);
            button.render(&painter);
        }

        // A single pixmap means the icon was painted exactly once, and it makes the `first()`
        // below valid.
        QCOMPARE(recorder.pixmaps().size(), 1);
        const QRectF icon = recorder.pixmaps().first();
        const QRectF text = recorder.text();
        QVERIFY(!text.isEmpty());
        // The distance from the icon to the caption in reading order. The icon is expected on the
        // left for English and on the right for Arabic; a negative gap means they overlap or stand
        // in the wrong order.
        const double gap =
            direction == Qt::LeftToRight ? text.left() - icon.right() : icon.left() - text.right();
        QVERIFY2(gap >= 0 && gap <= 8, qPrintable(QString::number(gap)));
        const QRectF group = icon | text;
        // The left margin minus the right one, which is twice the distance from the centre. A
        // group from 170 to 232 in a width of 400 has margins of 170 and 168, so the result is 2
        // and just passes.
        const double offCentre = group.left() - (button.width() - group.right());
        QVERIFY2(qAbs(offCentre) <= 2, qPrintable(QString::number(offCentre)));
    }

    void listsShowTheSurfaceBehindThem() {
        const auto plain = shellThemeForTest(ShellColors::light());
        QWidget page;
        page.setObjectName("page");
        page.resize(200, 200);
        auto* list = new QListView(&page);
        list->setFrameShape(QFrame::NoFrame);
        list->setGeometry(page.rect());
        // The list has no model and no frame, so its middle shows whatever lies behind its rows; a
        // list that filled its own ground would hide the page's colour here.
        QCOMPARE(page.grab().toImage().pixelColor(100, 100), ShellColors::current().background);
        // A drop-down's list floats over other widgets, so it keeps a surface of its own.
        QComboBox combo;
        combo.addItems({"One", "Two"});
        combo.showPopup();
        // The popup may appear only after some events have run, so its visibility is waited for
        // before it is grabbed.
        QTRY_VERIFY(combo.view()->isVisible());
        const QImage popup = combo.view()->grab().toImage();
        // The first row is the chosen one; the end of the second shows the list's own colour.
        QCOMPARE(popup.pixelColor(popup.width() - 4, popup.height() - 4),
                 ShellColors::current().surface);
        combo.hidePopup();
    }

    // A message on a state colour is readable on either theme: its text
    // stands out from the colour (white fades into the dark theme's green).
    void messageBarTextStandsOutOfItsColour_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        // Two themes by three states give six rows, each named for both so that a failure tells
        // which pair is hard to read.
        for (const bool dark : {false, true})
            for (const QString state : {"success", "error", "warning"})
                QTest::newRow(qPrintable((dark ? "dark " : "light ") + state)) << dark << state;
    }
    void messageBarTextStandsOutOfItsColour() {
        QFETCH(bool, dark);
        QFETCH(QString, state);
        const auto plain =
            shellThemeForTest(dark ? ShellColors::darkColors() : ShellColors::light());
        const ShellColors& colors = ShellColors::current();
        // Anything other than success or error counts as the warning state.
        const QColor ground = state == "success" ? colors.success
                              : state == "error" ? colors.error
                                                 : colors.warning;
        QWidget window;
        window.resize(400, 300);
        window.show();
        MessageBar::show(&window, "Saved", 4000, ground);
        // The bar is not returned by `show`, so it is looked up among the window's children by its
        // object name.
        auto* bar = window.findChild<QLabel*>("messageBar");
        QVERIFY(bar);
        // Both colours are taken as values and no pixel is read: the text colour comes from the
        // bar's palette, so a bar that coloured its text elsewhere would not be judged by this
        // check.
        QVERIFY2(look::contrastRatio(bar->palette().color(QPalette::WindowText), ground) >= 3.0,
                 qPrintable(bar->palette().color(QPalette::WindowText).name()));
    }

    void checkBoxStandsOutOnEitherTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void checkBoxStandsOutOnEitherTheme() {
        QFETCH(bool, dark);
        const auto plain =
            shellThemeForTest(dark ? ShellColors::darkColors() : ShellColors::light());
        const ShellColors& colors = ShellColors::current();
        QWidget page;
        page.setObjectName("page");
        auto* box = new QCheckBox("Customer", &page);
        box->adjustSize();
        // The page is made exactly as large as the box at its top left corner, so the indicator's
        // rectangle in the box is also its place in the grabbed page.
        page.resize(box->size());
        QStyleOptionButton option;
        option.initFrom(box);
        // The style is asked where it puts the indicator, because that depends on the style and
        // its sheet and not on the widget.
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // Gives the largest distance of any pixel in the indicator from the page's background,
        // adding up the three channels. A grey of 200 on a white page is 55 away in each, so it
        // scores 165 and would pass the limit of 150.
        const auto strongest = [&](const QImage& image) {
            int most = 0;
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x = indicator.left(); x <= indicator.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    most = std::max(most, qAbs(c.red() - colors.background.red()) +
                                              qAbs(c.green() - colors.background.green()) +
                                              qAbs(c.blue() - colors.background.blue()));
                }
            return most;
        };
        QVERIFY2(strongest(page.grab().toImage()) >= 150, "an empty box fades into the page");
        box->setChecked(true);
        const QImage checked = page.grab().toImage();
        // Three pixels in from the corner the sample should fall on the fill, past the outline and
        // away from the middle where the mark is drawn.
        QCOMPARE(checked.pixelColor(indicator.left() + 3, indicator.top() + 3), colors.primary);
    }

    // A note in a tone is that tone's pale tint over the page, in either theme
    // (the checkout's remaining box is one in the error tone).
    void notesShowTheirToneTint_data() {
        // The tone travels as a plain int and is cast back in the test, while the opacity is the
        // share of the tone's colour expected in the mix.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("toneNumber");
        QTest::addColumn<double>("opacity");
        for (const bool dark : {false, true}) {
            const char* theme = dark ? "dark" : "light";
            QTest::addRow("%s error", theme) << dark << int(look::Tone::error) << 0.1;
            QTest::addRow("%s primary", theme) << dark << int(look::Tone::primary) << 0.06;
        }
    }
    void notesShowTheirToneTint() {
        QFETCH(bool, dark);
        QFETCH(int, toneNumber);
        QFETCH(double, opacity);
        const auto tone = look::Tone(toneNumber);
        const auto plain =
            shellThemeForTest(dark ? ShellColors::darkColors() : ShellColors::light());
        const ShellColors& colors = ShellColors::current();
        QWidget page;
        page.setObjectName("page");
        page.resize(200, 80);
        auto* note = new QWidget(&page);
        // Lets a bare QWidget have its background painted through the style, which is where the
        // tint comes from.
        note->setAttribute(Qt::WA_StyledBackground);
        look::setComponent(note, look::Component::note);
        look::setTone(note, tone);
        note->setGeometry(page.rect());
        const QColor ground = page.grab().toImage().pixelColor(100, 40);
        const QColor toneColor = look::color(tone);
        // Mixes one channel of the tone over the page. With 100 over 200 at an opacity of 0.1 it
        // gives 10 + 180 = 190.
        const auto blend = [&](int over, int under) {
            return int(std::lround(over * opacity + under * (1 - opacity)));
        };
        const QColor expected(blend(toneColor.red(), colors.background.red()),
                              blend(toneColor.green(), colors.background.green()),
                              blend(toneColor.blue(), colors.background.blue()));
        const int apart = qAbs(ground.red() - expected.red()) +
                          qAbs(ground.green() - expected.green()) +
                          qAbs(ground.blue() - expected.blue());
        // The three channels together may be off by 6, which leaves room for rounding while
        // painting but not for a different tint.
        QVERIFY2(apart <= 6, qPrintable(ground.name() + " instead of " + expected.name()));
    }

    void dropDownLooksLikeTheFieldsBesideIt() {
        const auto plain = shellThemeForTest(ShellColors::darkColors());
        QLineEdit field;
        QComboBox combo;
        combo.addItem("Flat");
        // A date field with its calendar is drawn as one too.
        QDateEdit date(QDate(2026, 12, 17));
        date.setCalendarPopup(true);
        date.setDisplayFormat("yyyy-MM-dd");
        // Measured in the sheet's font, as a shown one is (a line edit
        // polishes itself when measured, a drop-down does not).
        combo.ensurePolished();
        // Compared before either is shown: the drop-down's preferred height must already be the
        // text field's.
        QCOMPARE(combo.sizeHint().height(), field.sizeHint().height());
        for (QWidget* dropDown : {static_cast<QWidget*>(&combo), static_cast<QWidget*>(&date)}) {
            const char* name = dropDown->metaObject()->className();
            dropDown->resize(240, field.sizeHint().height());
            const QImage image = dropDown->grab().toImage();
            // At a width of 240, column 200 is meant to lie beyond the short text and before the
            // arrow, so it should show the plain fill.
            QVERIFY2(image.pixelColor(200, image.height() / 2) == ShellColors::current().inputFill,
                     name);
            // Outlined as the fields are, the corners rounded off.
            QVERIFY2(image.pixelColor(0, 0) != ShellColors::current().border, name);
            // The arrow is drawn whole (9 pixels wide), not half hidden by
            // the date field's own text.
            int first = image.width();
            // The two start crossed over, so an arrow that is not drawn at all gives -1 - 240 =
            // -241 and fails the check after the loop.
            int last = -1;
            // Looks through columns 195 to 235 of 240 and eleven rows around the middle for
            // anything that is not the fill. Stopping four pixels short of the edge keeps the
            // outline from being counted as part of the arrow.
            for (int x = image.width() - 45; x < image.width() - 4; ++x) {
                for (int y = image.height() / 2 - 5; y <= image.height() / 2 + 5; ++y) {
                    if (image.pixelColor(x, y) != ShellColors::current().inputFill) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            // An arrow 9 pixels wide has its first and last columns 8 apart. One column may blend
            // into the fill, but half an arrow falls well short of 7.
            QVERIFY2(last - first >= 7, qPrintable(QString("%1: %2").arg(name).arg(last - first)));
        }
    }

    // Beside a text field in a form, a drop-down, a date field with its
    // calendar and a button drawn as a field (a date button, also while it
    // cannot be changed) stand as tall, in either reading language's sizes.
    void fieldsStandAsTallAsATextField_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QLocale::Language>("language");
        // Four kinds in two languages make eight rows; the language is part of the row's name
        // because sizes may differ between them.
        for (const auto& [language, name] :
             {std::pair{QLocale::English, "English"}, std::pair{QLocale::Arabic, "Arabic"}}) {
            for (const char* kind : {"drop-down", "date field", "date button", "disabled button"})
                QTest::addRow("%s, %s", kind, name) << QString(kind) << language;
        }
    }
    void fieldsStandAsTallAsATextField() {
        QFETCH(QString, kind);
        QFETCH(QLocale::Language, language);
        // Set before the theme and the widgets are made, so that they are all sized for this
        // language. The guard on the next line restores English even when a check fails and leaves
        // the test early.
        QLocale::setDefault(QLocale(language));
        const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        const auto plain = shellThemeForTest(ShellColors::light());
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        auto* text = new QLineEdit(&form);
        column->addWidget(text);
        QWidget* other = nullptr;
        if (kind == "drop-down") {
            auto* combo = new QComboBox(&form);
            combo->addItem("Fruit");
            other = combo;
        } else if (kind == "date field") {
            auto* date = new QDateEdit(QDate(2026, 12, 17), &form);
            date->setCalendarPopup(true);
            other = date;
        } else {
            // Both button kinds come here and differ only in being enabled, so a sheet rule for
            // disabled buttons that changes the height is caught.
            auto* button = new QPushButton("2026-12-17", &form);
            look::setComponent(button, look::Component::field);
            button->setEnabled(kind != "disabled button");
            other = button;
        }
        column->addWidget(other);
        // Takes up the spare height of the form, so that the layout does not stretch either field
        // and each keeps the height it asks for.
        column->addStretch(1);
        form.resize(300, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Actual heights are compared, not size hints, and the layout has settled them by the time
        // the form is exposed.
        QCOMPARE(other->height(), text->height());
    }

    void searchReportsOncePerPause() {
        LSearchBar search(QString(), 100);
        QSignalSpy changed(&search, &LSearchBar::searchChanged);
        QTest::keyClicks(&search, "abc");
        // No report may come while the keys are still arriving; the three of them share the one
        // that follows the pause.
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), "abc");
        // No placeholder was given, so the bar falls back to its own.
        QCOMPARE(search.placeholderText(), "Search");
    }

    void clearReportsAtOnceAndAfterThePause() {
        LSearchBar search(QString(), 100);
        QSignalSpy changed(&search, &LSearchBar::searchChanged);
        // Unlike a text field's `edited`, the search bar's signal also reports text that was set
        // from code.
        search.setText("milk");
        QVERIFY(search.hasText());
        // The text set is reported after its pause, before the clear.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), "milk");
        changed.clear();
        // Clearing reports twice: at once, so that a list can refresh without a delay, and again
        // when the pause after the change of text runs out. Both carry the empty text, so
        // receivers must cope with the same search arriving twice in a row.
        search.clearAction()->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), "");
        QVERIFY(!search.clearAction()->isVisible());
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toString(), "");
    }

    void textFieldReportsTypingButNotCode() {
        LTextField field("Name");
        QSignalSpy edited(&field, &LTextField::edited);
        field.setText("from code");
        // The text has to arrive although nothing is signalled, which lets a form fill its fields
        // without taking its own values for the user's edits.
        QCOMPARE(field.lineEdit()->text(), "from code");
        QCOMPARE(edited.count(), 0);
        QTest::keyClicks(field.lineEdit(), "!");
        QCOMPARE(edited.count(), 1);
        // After `setText` the cursor stands at the end, so the typed character is added behind the
        // text.
        QCOMPARE(field.text(), "from code!");
    }

    void emptyStateButtonNeedsLabelAndAction_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("button");
        QTest::newRow("both") << "Retry" << true << true;
        QTest::newRow("label only") << "Retry" << false << false;
        QTest::newRow("action only") << "" << true << false;
    }
    void emptyStateButtonNeedsLabelAndAction() {
        QFETCH(QString, label);
        QFETCH(bool, withAction);
        QFETCH(bool, button);
        // An empty `std::function` stands for no action. The button must then be missing
        // altogether, so that no user meets one that does nothing.
        LEmptyState state("inventory", "Nothing here", "Add one", label,
                          withAction ? std::function<void()>([] {}) : std::function<void()>());
        QCOMPARE(state.findChild<LButton*>() != nullptr, button);
    }

    void confirmDialogAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("confirm") << "confirmButton" << true;
        QTest::newRow("cancel") << "cancelButton" << false;
        QTest::newRow("dismissed") << "escape" << false;
    }
    void confirmDialogAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, result);
        // `LConfirmDialog::show` returns only when it is answered, so the answer has to be queued
        // before the call. The timer fires inside the dialog's own event loop, where the dialog is
        // the active modal widget.
        QTimer::singleShot(0, [how] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The confirm button keeps its standard caption here; the "Delete" passed to `show`
            // below does not become its label.
            QCOMPARE(dialog->findChild<LButton*>("confirmButton")->label(), "Confirm");
            if (how == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<LButton*>(how)->click();
        });
        QCOMPARE(LConfirmDialog::show(nullptr, "Delete it?", "Delete"), result);
    }

    // A dialog that blocks its window opens as a framed panel over that
    // window dimmed in the scrim, and the shade goes with it; one that blocks
    // nothing leaves the window as it is.
    void modalDialogsOpenFramedOverAShade_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("shaded");
        QTest::newRow("run") << "exec" << true;
        QTest::newRow("opened") << "open" << true;
        QTest::newRow("shown beside") << "show" << false;
    }
    void modalDialogsOpenFramedOverAShade() {
        QFETCH(QString, how);
        QFETCH(bool, shaded);
        const auto plain = shellThemeForTest(ShellColors::light());
        const ShellColors& colors = ShellColors::current();
        QWidget window;
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* body = new QVBoxLayout(dialog);
        body->setContentsMargins(24, 24, 24, 24);
        body->addWidget(new QLabel("Print Options", dialog));
        // The dialog deletes itself once closed, so only a guarded pointer can be asked afterwards
        // whether it is gone.
        QPointer<QDialog> watched(dialog);
        // Holds all the checks that need the dialog open. It runs from a timer when the dialog
        // blocks in `exec`, and directly otherwise. Inside this test its name hides the `look`
        // namespace.
        const auto look = [&] {
            // Closed whatever is found: a failed check leaves no dialog running.
            const auto closing = qScopeGuard([dialog] { dialog->close(); });
            // `of` gives null for a window without a shade, so this one comparison covers the
            // shaded rows and the plain one.
            QCOMPARE(bool(DialogBackdrop::of(&window)), shaded);
            if (shaded) {
                DialogBackdrop* shade = DialogBackdrop::of(&window);
                QVERIFY(shade->isVisible());
                QCOMPARE(shade->geometry(), window.rect());
                const QColor expected = colors.scrim;
                const QImage image = window.grab().toImage();
                const QColor under = colors.background;
                const double a = expected.alphaF();
                // The colour the window should show through the translucent scrim, mixed by the
                // scrim's alpha. A black scrim at half strength over a channel of 200 would give
                // 100.
                const QColor blended(
                    int(std::lround(expected.red() * a + under.red() * (1 - a))),
                    int(std::lround(expected.green() * a + under.green() * (1 - a))),
                    int(std::lround(expected.blue() * a + under.blue() * (1 - a))));
                // The centre of a window of 500 by 400. The dialog is a window of its own, so it
                // is not in this image even if it stands right above the spot.
                const QColor seen = image.pixelColor(250, 200);
                QVERIFY2(qAbs(seen.red() - blended.red()) + qAbs(seen.green() - blended.green()) +
                                 qAbs(seen.blue() - blended.blue()) <=
                             6,
                         qPrintable(seen.name() + " instead of " + blended.name()));
            }
            const QImage panel = dialog->grab().toImage();
            // The middle of the left edge belongs to the frame, away from any rounding at the
            // corners.
            QCOMPARE(panel.pixelColor(0, panel.height() / 2), colors.border);
            // Ten pixels down is still inside the top margin of 24, so the sample meets the
            // panel's ground and not the label.
            QCOMPARE(panel.pixelColor(panel.width() / 2, 10), colors.surface);
        };
        // Gives the bare window a known ground, without which the expected mix under the shade
        // could not be worked out. It must happen before the checks run, not before they are
        // defined.
        window.setPalette(QPalette(colors.background));
        window.setAutoFillBackground(true);
        if (how == "exec") {
            // Queued first because `exec` blocks until the dialog closes, which the checks do
            // themselves. With the dialog as context, the call is dropped if the dialog goes
            // before it.
            QTimer::singleShot(0, dialog, look);
            dialog->exec();
        } else {
            if (how == "open")
                dialog->open();
            else
                dialog->show();
            // `open` and `show` return at once, so the checks can be called directly.
            look();
        }
        // Deletion on close is deferred to the event loop, so both the dialog and its shade are
        // waited for.
        QTRY_VERIFY(!watched);
        QTRY_VERIFY(!DialogBackdrop::of(&window));
    }

    // A status pill in each theme: its hue's pale ground under its ink (a
    // waiting amber, a neutral slate, a synced blue), and it paints that ground.
    void pillColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Hue>("hue");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("text");
        // Colours are written as alpha, red, green and blue. The dark blue ground is the only
        // translucent one, with an alpha of 0x4D, which is 77 of 255 or about 30 percent.
        QTest::newRow("pending light") << false << Hue::amber << 0xFFFEF3C7u << 0xFF92400Eu;
        QTest::newRow("draft dark") << true << Hue::slate << 0xFF374151u << 0xFFD1D5DBu;
        QTest::newRow("synced dark") << true << Hue::blue << 0x4D1E3A5Fu << 0xFF60A5FAu;
    }
    void pillColours() {
        QFETCH(bool, dark);
        QFETCH(Hue, hue);
        QFETCH(QRgb, background);
        QFETCH(QRgb, text);
        ShellColors::setCurrent(dark ? ShellColors::darkColors() : ShellColors::light());
        const status_pill::Colors colors = status_pill::colorsOf(hue);
        QCOMPARE(colors.ground.rgba(), background);
        QCOMPARE(colors.ink.rgba(), text);
        // Only an opaque ground can be found again unchanged in the image; a translucent one would
        // come out mixed with whatever is beneath it.
        if (qAlpha(background) == 0xFF) {
            StatusPill pill({"Pending", hue}, StatusPill::Size::small);
            pill.resize(pill.sizeHint());
            const QImage image = pill.grab().toImage();
            // Two pixels below the top in the middle, which should lie inside the pill but above
            // its letters.
            QCOMPARE(image.pixelColor(image.width() / 2, 2).rgba(), background);
        }
        ShellColors::setCurrent(ShellColors::light());
    }

    // A sheet tells its receivers it closed, unless it closes because the
    // screen it was opened from goes: they may be parts of that screen.
    void bottomSheetTellsOfClosingWhileItsScreenLives_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("told");
        QTest::newRow("dismissed") << "dismiss" << 1;
        QTest::newRow("escape") << "escape" << 1;
        QTest::newRow("screen destroyed") << "screen" << 0;
    }
    void bottomSheetTellsOfClosingWhileItsScreenLives() {
        QFETCH(QString, how);
        QFETCH(int, told);
        QWidget window;
        window.resize(400, 600);
        // A child of the window, so that the screen can be destroyed while the window it stands in
        // lives on.
        auto* screen = new QWidget(&window);
        window.show();
        QPointer<LBottomSheet> sheet = new LBottomSheet(screen, {});
        int closedCalls = 0;
        // The screen is the context of the connection, like a receiver that is part of the screen
        // the sheet was opened from.
        connect(sheet, &LBottomSheet::closed, screen, [&closedCalls] { ++closedCalls; });
        sheet->open();
        if (how == "dismiss")
            sheet->dismiss();
        else if (how == "escape")
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            delete screen;
        // Checked without letting events run: the sheet is already hidden and marked as closing,
        // yet it still exists, even when its screen was deleted a moment ago. It therefore cannot
        // be owned by that screen.
        QVERIFY(sheet && sheet->isClosing() && !sheet->isVisible());
        QCOMPARE(closedCalls, told);
        QTRY_VERIFY(!sheet);
        // Counted again once the sheet is gone, since its destruction must not announce the
        // closing a second time.
        QCOMPARE(closedCalls, told);
    }

    void amountTextRoundsToWholeNumbers() {
        // Without a number of decimals the amount is rounded to a whole one, so 1234.56 becomes
        // 1,235.
        QCOMPARE(LAmountText(1234.56).text(), "1,235");
        // With two decimals the missing digit is filled up, and the minus sign goes before the
        // currency symbol, not between it and the digits.
        QCOMPARE(LAmountText(-1234.5, 2, "$").text(), "-$1,234.50");
    }

    void shimmerShapes() {
        // A card is one shape however many are asked for; here 8 were.
        QCOMPARE(LLoadingShimmer(LShimmerType::card, 8).shapes(300).size(), 1);
        // Three shapes for each of the three rows.
        QCOMPARE(LLoadingShimmer(LShimmerType::list, 3).shapes(300).size(), 9);
        const auto grid = LLoadingShimmer(LShimmerType::grid, 4).shapes(312);
        QCOMPARE(grid.size(), 4);
        // The second cell's left edge fits two columns with 12 pixels between them: (312 - 12) / 2
        // = 150 for the first cell, and 150 + 12 = 162.
        QCOMPARE(grid[1].first.left(), 162.0);
    }

    void listBodyShowsItsStatus_data() {
        QTest::addColumn<ListStatus>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("face");
        QTest::newRow("loading") << ListStatus::loading << 0 << "shimmer";
        // Here a failure hides the rows that are there, unlike `renderRead` further down, which
        // keeps them.
        QTest::newRow("failed with rows") << ListStatus::failed << 3 << "error";
        QTest::newRow("ready, no rows") << ListStatus::ready << 0 << "empty";
        QTest::newRow("ready") << ListStatus::ready << 3 << "list";
    }

    void listBodyShowsItsStatus() {
        QFETCH(ListStatus, status);
        QFETCH(int, rows);
        QFETCH(QString, face);
        QStringListModel model(QStringList(rows, "row"));
        LListBody body({.icon = "people", .title = "Nothing here"});
        // The model is set before `render`, which is given no row count: whether a ready list
        // shows its rows or its empty state has to come from the view's model.
        body.view()->setModel(&model);
        // The message is passed with every status, so the rows also check that it shows only for a
        // failed one.
        body.render(status, "Error: disk full");
        QWidget* shown = body.currentWidget();
        if (face == "shimmer")
            QVERIFY(qobject_cast<LLoadingShimmer*>(shown));
        else if (face == "error")
            QCOMPARE(qobject_cast<QLabel*>(shown)->text(), "Error: disk full");
        else
            QCOMPARE(shown, face == "empty" ? body.emptyState() : body.view());
    }

    // A failed read keeps the rows it already shows.
    void listBodyRendersARead_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("face");
        // Loading comes first: the shimmer replaces even rows that are already there.
        QTest::newRow("loading") << true << QString() << 3 << "shimmer";
        QTest::newRow("failed, no rows") << false << "disk full" << 0 << "error";
        QTest::newRow("failed with rows") << false << "disk full" << 3 << "list";
        QTest::newRow("read, no rows") << false << QString() << 0 << "empty";
    }

    void listBodyRendersARead() {
        QFETCH(bool, loading);
        QFETCH(QString, error);
        QFETCH(int, rows);
        QFETCH(QString, face);
        QStringListModel model(QStringList(rows, "row"));
        LListBody body({.icon = "people", .title = "Nothing here"});
        body.view()->setModel(&model);
        // The face follows from three facts instead of a status: loading wins, an error shows only
        // when there are no rows to keep, and an empty error text means the read succeeded. The
        // caller says whether there are rows.
        body.renderRead(loading, error, rows > 0);
        QWidget* shown = body.currentWidget();
        if (face == "shimmer")
            QVERIFY(qobject_cast<LLoadingShimmer*>(shown));
        else if (face == "error")
            QCOMPARE(qobject_cast<QLabel*>(shown)->text(), error);
        else
            QCOMPARE(shown, face == "empty" ? body.emptyState() : body.view());
    }

    // In a page that scrolls, the wheel over a value field the user is not
    // in scrolls the page and leaves the value (nor does it put the focus
    // there); once the field has the focus, the wheel steps it and the page
    // stays.
    void wheelStepsOnlyAFocusedField_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"date field", "spin box", "decimal spin box", "drop-down", "slider"})
            QTest::newRow(kind) << QString(kind);
    }
    void wheelStepsOnlyAFocusedField() {
        QFETCH(QString, kind);
        const auto plain = shellThemeForTest(ShellColors::light());
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* typing = new QLineEdit(content);
        column->addWidget(typing);
        // The space above moves the field away from the top, and the 800 below it makes the
        // content taller than the page's 240, so the page has somewhere to scroll.
        column->addSpacing(120);
        QWidget* field = valueField(kind, content);
        column->addWidget(field);
        column->addSpacing(800);
        page.setWidget(content);
        page.resize(320, 240);
        page.show();
        // Keyboard focus is given only in an active window, so being exposed would not be enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // The focus is parked in another field first; otherwise the value field might hold it
        // already and the first half would test nothing.
        typing->setFocus();
        QTRY_VERIFY(typing->hasFocus());
        const QVariant before = fieldValue(field);
        QScrollBar* scroll = page.verticalScrollBar();
        QCOMPARE(scroll->value(), 0);
        // Worked out anew for each notch, because the first one scrolls the page and moves the
        // field under it.
        const auto fieldMiddle = [&] { return field->mapTo(&page, field->rect().center()); };

        wheelNotchAt(&page, fieldMiddle());
        QVERIFY(scroll->value() > 0);
        QCOMPARE(fieldValue(field), before);
        // Looking at the value alone would miss a field that takes the focus from this notch and
        // changes at the next.
        QVERIFY(!field->hasFocus());

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Noted after the first notch, so that the page is compared with where it already stands
        // and not with the top.
        const int scrolled = scroll->value();
        wheelNotchAt(&page, fieldMiddle());
        QVERIFY(fieldValue(field) != before);
        QCOMPARE(scroll->value(), scrolled);
    }

    // Over a row of chips that all show, the wheel scrolls the page; over
    // one wider than its room, it scrolls the chips sideways and the page
    // stays.
    void wheelOverChipsScrollsWhatCanScroll_data() {
        QTest::addColumn<int>("chips");
        QTest::addColumn<bool>("pageScrolls");
        QTest::newRow("chips that all show") << 2 << true;
        QTest::newRow("more chips than room") << 12 << false;
    }
    void wheelOverChipsScrollsWhatCanScroll() {
        QFETCH(int, chips);
        QFETCH(bool, pageScrolls);
        const auto plain = shellThemeForTest(ShellColors::light());
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(120);
        auto* row = new LChipRow(content);
        // Two short chips should fit into a page 320 wide and twelve should not; the check on
        // `maximum()` below confirms this before the wheel is turned.
        QList<LChipItem> items;
        for (int i = 0; i < chips; ++i)
            items.append({QString::number(i), QString("Category %1").arg(i), QString()});
        row->setItems(items, "0");
        column->addWidget(row);
        column->addSpacing(800);
        page.setWidget(content);
        page.resize(320, 240);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QScrollBar* sideways = row->horizontalScrollBar();
        // A sideways bar with a maximum above zero means that some chips are out of sight, which
        // is the condition the wheel's behaviour depends on.
        QCOMPARE(sideways->maximum() > 0, !pageScrolls);
        wheelNotchAt(&page, row->mapTo(&page, row->rect().center()));
        // Exactly one of the two bars may move, so the notch is neither lost nor used twice.
        QCOMPARE(page.verticalScrollBar()->value() > 0, pageScrolls);
        QCOMPARE(sideways->value() > 0, !pageScrolls);
    }

    void unsignedNumbersAsTyped_data() {
        QTest::addColumn<bool>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << false << "120" << true;
        // Digits of both Arabic sets count as digits, so a number typed on such a keyboard needs
        // no conversion first.
        QTest::newRow("Arabic-Indic digits") << false << QString::fromUtf8("١٢٠") << true;
        QTest::newRow("Extended Arabic-Indic digits") << false << QString::fromUtf8("۱۲۰") << true;
        QTest::newRow("no separator in a whole number") << false << "1.5" << false;
        QTest::newRow("sign") << false << "-3" << false;
        QTest::newRow("point") << true << "1.5" << true;
        QTest::newRow("Arabic separator") << true << QString::fromUtf8("١٫٥") << true;
        // A number still being typed must already be acceptable here, not merely on the way to
        // being so.
        QTest::newRow("trailing point") << true << "2." << true;
        QTest::newRow("two separators") << true << "1.5.2" << false;
        QTest::newRow("letters") << true << "1e5" << false;
        // A comma is refused outright, so 1,500 can be read neither as one and a half nor as
        // fifteen hundred.
        QTest::newRow("grouping") << true << "1,500" << false;
    }

    void unsignedNumbersAsTyped() {
        QFETCH(bool, decimals);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QObject owner;
        QValidator* validator = unsignedNumberValidator(decimals, &owner);
        int at = 0;
        // Only `Acceptable` counts. A text the validator calls `Intermediate` is treated as
        // refused, so a false row does not tell whether the characters could be typed at all.
        QCOMPARE(validator->validate(text, at) == QValidator::Acceptable, accepted);
    }
};

LUMORA_TEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
