/*
 * Edits a report template in a dialog: a tree of bands and objects, the controls for the chosen
 * entry and a drawn first page. Edits go to m_work, and the name in m_selected ties tree, controls
 * and page together. A control's signal runs applyEdits, which stores the controls into the chosen
 * object and its band and starts a short timer; refreshNow then hands m_work to the report,
 * prepares it and paints. A click on the page selects the object there. While showSelection loads
 * the controls, m_loading keeps their signals from counting as edits.
 */
#include "core/reportdesigner.h"
#include "ui_reportdesigner.h"

#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QFileInfo>
#include <algorithm>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

// The kinds in the order the list offers them. An entry is found by the kind stored with it, so
// the order may change, but a kind left out could be neither shown nor chosen.
constexpr report::BandKind BandKinds[] = {
    report::BandKind::Title,        report::BandKind::PageHeader, report::BandKind::Header,
    report::BandKind::GroupHeader,  report::BandKind::MasterData, report::BandKind::DetailHeader,
    report::BandKind::DetailData,   report::BandKind::DetailFooter, report::BandKind::GroupFooter,
    report::BandKind::Footer,       report::BandKind::Summary,    report::BandKind::PageFooter,
};

// Number formats offered, with the words the shop reads them by.
const struct {
    const char *caption;
    const char *format;
} Formats[] = {
    {"不设格式", ""},
    {"两位小数（0.00）", "0.00"},
    {"一位小数（0.0）", "0.0"},
    {"整数（0）", "0"},
    {"最多两位小数（#0.##）", "#0.##"},
    {"千分位、两位小数（#,##0.00）", "#,##0.00"},
    {"六位小数（0.000000）", "0.000000"},
};

const char *const Symbologies[] = {"auto", "code128", "ean13"};

// Entries of the data field list that are no field: nothing, and the printer's own values.
constexpr int NoField = -1;
// Field entries carry their index in m_fields, printer values this number plus their own index:
// the third is 100002. It must stay above the number of fields, or chosenText would take a field
// for a printer value.
constexpr int FirstVariable = 100000;

// Accepts null, so callers can pass currentObject() while no object is chosen.
bool takesText(const report::ReportObject *o)
{
    return o && (o->kind == report::ObjectKind::Text || o->kind == report::ObjectKind::Barcode);
}

} // namespace

QString TemplateDesigner::bandKindCaption(report::BandKind kind)
{
    // Without a default case, a compiler that checks enum switches can point out a new kind that
    // has no caption; a value outside the cases gets an empty one.
    switch (kind) {
    case report::BandKind::Title:
        return QStringLiteral("报表标题");
    case report::BandKind::PageHeader:
        return QStringLiteral("页眉");
    case report::BandKind::Header:
        return QStringLiteral("列标题");
    case report::BandKind::GroupHeader:
        return QStringLiteral("分组标题");
    case report::BandKind::MasterData:
        return QStringLiteral("数据行");
    case report::BandKind::DetailHeader:
        return QStringLiteral("明细标题");
    case report::BandKind::DetailData:
        return QStringLiteral("明细数据行");
    case report::BandKind::DetailFooter:
        return QStringLiteral("明细合计");
    case report::BandKind::GroupFooter:
        return QStringLiteral("分组合计");
    case report::BandKind::Footer:
        return QStringLiteral("合计");
    case report::BandKind::Summary:
        return QStringLiteral("报表结尾");
    case report::BandKind::PageFooter:
        return QStringLiteral("页脚");
    }
    return QString();
}

QString TemplateDesigner::objectKindCaption(report::ObjectKind kind)
{
    switch (kind) {
    case report::ObjectKind::Text:
        return QStringLiteral("文本");
    case report::ObjectKind::Line:
        return QStringLiteral("线条");
    case report::ObjectKind::Barcode:
        return QStringLiteral("条码");
    case report::ObjectKind::Picture:
        return QStringLiteral("图片");
    }
    return QString();
}

TemplateDesigner::TemplateDesigner(report::Report &report, Prepare prepare, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TemplateDesigner>()), m_report(report), m_prepare(std::move(prepare)),
      m_work(report.design())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->objectList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->objectList->header()->setStretchLastSection(true);
    ui->pageView->installEventFilter(this);
    ui->pageScroll->viewport()->installEventFilter(this);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({250, 560, 380});

    for (report::BandKind k : BandKinds)
        ui->cbBandKind->addItem(bandKindCaption(k), int(k));
    for (const auto &f : Formats)
        ui->cbFormat->addItem(QString::fromUtf8(f.caption), QString::fromLatin1(f.format));
    // The form's own entries get their values by position, so they must stand in the order of
    // Symbologies and be no more than it holds; otherwise the index runs past the array.
    for (int i = 0; i < ui->cbSymbology->count(); ++i)
        ui->cbSymbology->setItemData(i, QString::fromLatin1(Symbologies[i]));
    for (report::FieldUse use : report::AllFieldUses)
        ui->cbFieldUse->addItem(report::fieldUseCaption(use), int(use));
    // The choices are filled before the edit signals are connected below, so adding them does not
    // run applyEdits.
    fillFieldChoices();

    // Each start begins the wait anew, so a burst of edits is prepared once: edits at 0, 100 and
    // 150 ms give one refresh at 350 ms.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(200);
    connect(m_refresh, &QTimer::timeout, this, guarded([this] { refreshNow(); }));

    // Column 0 holds the name, which is the key to the selection everywhere else. The refresh is
    // needed even though nothing was edited, because the red frame on the page has to move.
    connect(ui->objectList, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        m_selected = item ? item->text(0) : QString();
        showSelection();
        scheduleRefresh();
    }));
    // The property controls share this one handler, which stores the whole object and band, not
    // just the changed value. A new control therefore needs a connection here, loading in
    // showObject or showBand and storing in applyObject or applyBand.
    auto edited = guarded([this] { applyEdits(); });
    for (QDoubleSpinBox *b : {ui->edX, ui->edY, ui->edW, ui->edH, ui->edFontSize, ui->edBandHeight})
        connect(b, &QDoubleSpinBox::valueChanged, this, edited);
    connect(ui->edText, &QPlainTextEdit::textChanged, this, edited);
    connect(ui->cbFont, &QFontComboBox::currentFontChanged, this, edited);
    for (QComboBox *c : {ui->cbBand, ui->cbAlign, ui->cbFormat, ui->cbSymbology, ui->cbBandKind, ui->cbDataSet, ui->cbGroupField})
        connect(c, &QComboBox::currentIndexChanged, this, edited);
    for (QCheckBox *c : {ui->cbBold, ui->cbItalic, ui->cbWrap, ui->cbFrameLeft, ui->cbFrameTop, ui->cbFrameRight, ui->cbFrameBottom,
                         ui->cbShowText})
        connect(c, &QCheckBox::toggled, this, edited);
    // The signal activated comes from the operator's choice only, so showObject can set the field
    // list without replacing the object's text.
    connect(ui->cbField, &QComboBox::activated, this, guarded([this] { fieldChosen(); }));
    connect(ui->cbFieldUse, &QComboBox::activated, this, guarded([this] { fieldChosen(); }));
    connect(ui->btnInsertField, &QPushButton::clicked, this, guarded([this] { insertField(); }));
    connect(ui->cbZoom, &QComboBox::currentIndexChanged, this, guarded([this] { paintPage(); }));
    connect(ui->btnAddText, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Text); }));
    connect(ui->btnAddLine, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Line); }));
    connect(ui->btnAddBarcode, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Barcode); }));
    connect(ui->btnDelete, &QPushButton::clicked, this, guarded([this] { deleteObject(); }));
    connect(ui->btnSave, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(ui->btnClose, &QPushButton::clicked, this, guarded([this] { reject(); }));

    fillList();
    if (ui->objectList->topLevelItemCount() > 0)
        ui->objectList->setCurrentItem(ui->objectList->topLevelItem(0));
    // With an empty tree no item becomes current and the handler above does not run, so the
    // controls are set for "nothing chosen" here.
    showSelection();
    refreshNow();
}

TemplateDesigner::~TemplateDesigner() = default;

// Rebuilds the tree and the band choices from m_work. Clearing the tree drops its current item,
// and the selection handler then empties m_selected; a caller that wants the selection back must
// keep the name beforehand and select it afterwards.
void TemplateDesigner::fillList()
{
    m_loading = true;
    ui->objectList->clear();
    ui->cbBand->clear();
    for (const report::Band &b : m_work.bands) {
        auto *bandItem = new QTreeWidgetItem(ui->objectList, {b.name, QStringLiteral("区域：") + bandKindCaption(b.kind)});
        ui->cbBand->addItem(b.name + QStringLiteral("（") + bandKindCaption(b.kind) + QStringLiteral("）"), b.name);
        for (const report::ReportObject *o : m_work.objectsOf(b.name))
            new QTreeWidgetItem(bandItem, {o->name, objectKindCaption(o->kind)});
    }
    ui->objectList->expandAll();
    m_loading = false;
}

void TemplateDesigner::fillFieldChoices()
{
    // Data sets are gathered without regard to case, first those the fields name, then the
    // report's others, so that a data band can also be bound to a set that offers no field.
    m_fields = report::offeredFields(m_report);
    QStringList dataSets;
    for (const report::FieldChoice &f : m_fields)
        if (!dataSets.contains(f.dataSet, Qt::CaseInsensitive))
            dataSets << f.dataSet;
    for (const QString &name : m_report.dataSetNames())
        if (!dataSets.contains(name, Qt::CaseInsensitive))
            dataSets << name;

    ui->cbField->clear();
    ui->cbField->addItem(QStringLiteral("（不用数据字段）"), NoField);
    // The data set is named only where the fields come from more than one.
    const bool several = std::count_if(dataSets.cbegin(), dataSets.cend(), [this](const QString &d) {
                             // Only sets with at least one field count: with fields from one set
                             // and a second set that has none, the field names stand without a
                             // prefix.
                             return std::any_of(m_fields.cbegin(), m_fields.cend(),
                                                [&d](const report::FieldChoice &f) { return f.dataSet.compare(d, Qt::CaseInsensitive) == 0; });
                         }) > 1;
    // The index is stored, not the name, as the same field name can occur in two data sets;
    // m_fields must not be reordered without filling this list again.
    for (int i = 0; i < m_fields.size(); ++i)
        ui->cbField->addItem(several ? report::dataSetCaption(m_fields[i].dataSet) + QStringLiteral("：") + m_fields[i].field : m_fields[i].field,
                             i);
    ui->cbField->insertSeparator(ui->cbField->count());
    const QList<report::PrintVariable> variables = report::printVariables();
    for (int i = 0; i < variables.size(); ++i)
        ui->cbField->addItem(variables[i].caption, FirstVariable + i);

    ui->cbDataSet->clear();
    ui->cbDataSet->addItem(QStringLiteral("（无）"), QString());
    for (const QString &d : dataSets)
        ui->cbDataSet->addItem(report::dataSetCaption(d), d);

    ui->cbGroupField->clear();
    ui->cbGroupField->addItem(QStringLiteral("（无）"), QString());
    // A group is stored by field name alone, so a name shared by several data sets is offered
    // once.
    QStringList names;
    for (const report::FieldChoice &f : m_fields)
        if (!names.contains(f.field, Qt::CaseInsensitive)) {
            names << f.field;
            ui->cbGroupField->addItem(f.field, f.field);
        }
}

// Looked up by name on each call. The pointer leads into the objects of m_work and holds only
// until that list changes.
report::ReportObject *TemplateDesigner::currentObject() { return m_work.object(m_selected); }

// With an object chosen this is the band it stands on, so the band controls then show and edit
// that band. Bands are tried first, which is why an object must not share a band's name.
report::Band *TemplateDesigner::currentBand()
{
    if (report::Band *b = m_work.band(m_selected))
        return b;
    if (report::ReportObject *o = currentObject())
        return m_work.band(o->band);
    return nullptr;
}

bool TemplateDesigner::select(const QString &name)
{
    // The search goes below the top level, as objects are children of their band's item, and
    // ignores case. Making the item current runs the selection handler at once, so m_selected and
    // the controls are up to date on return.
    const auto found = ui->objectList->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return false;
    ui->objectList->setCurrentItem(found.first());
    return true;
}

// ---------------------------------------------------------------- showing the selection

void TemplateDesigner::showSelection()
{
    // Setting a control sends its change signal, and applyEdits would store controls that are only
    // half loaded. Going from an object at (10, 20) to one at (30, 40), setting edX alone would
    // write (30, 20) into the new object before its y was read.
    m_loading = true;
    showObject(currentObject());
    showBand(currentBand());
    ui->btnDelete->setEnabled(currentObject() != nullptr);
    m_loading = false;
}

// Finds the entry whose data equals the value; adds one under its own text when none does.
static int entryFor(QComboBox *combo, const QVariant &value, const QString &caption)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString().compare(value.toString(), Qt::CaseInsensitive) == 0)
            return i;
    // A value the list does not offer gets its own entry, so that a later edit of something else
    // writes it back unchanged. A stored format "0.000", for example, is added as "其他（0.000）".
    combo->addItem(caption, value);
    return combo->count() - 1;
}

// Loads the object's controls and enables those its kind can use; null hides the group. It sets no
// m_loading itself, so it must be called while that is set, as showSelection does.
void TemplateDesigner::showObject(const report::ReportObject *o)
{
    // A band chosen alone shows the band's own properties only.
    ui->groupObject->setVisible(o != nullptr);
    const bool text = takesText(o);
    const bool plain = o && o->kind == report::ObjectKind::Text;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbField, ui->cbFieldUse, ui->btnInsertField, ui->edText, ui->cbFont,
                                                       ui->edFontSize, ui->cbBold, ui->cbItalic})
        w->setEnabled(text);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbWrap, ui->cbAlign, ui->cbFormat, ui->cbFrameLeft, ui->cbFrameTop,
                                                       ui->cbFrameRight, ui->cbFrameBottom})
        w->setEnabled(plain);
    ui->layoutObject->setRowVisible(ui->layoutSymbology, o && o->kind == report::ObjectKind::Barcode);

    ui->edName->setText(o ? o->name : QString());
    ui->edKind->setText(o ? objectKindCaption(o->kind) : QString());
    if (!o) {
        ui->edText->clear();
        ui->cbField->setCurrentIndex(0);
        return;
    }
    // A band name not in the list leaves the combo without a current entry; applyObject then reads
    // an empty name and keeps the object's band.
    ui->cbBand->setCurrentIndex(ui->cbBand->findData(o->band, Qt::UserRole, Qt::MatchFixedString));
    ui->edX->setValue(o->rect.x());
    ui->edY->setValue(o->rect.y());
    ui->edW->setValue(o->rect.width());
    ui->edH->setValue(o->rect.height());
    ui->edText->setPlainText(o->text);
    // An object without a font of its own shows the design's font.
    const report::FontSpec f = o->font.value_or(m_work.font);
    ui->cbFont->setCurrentFont(f.toFont());
    ui->edFontSize->setValue(f.size);
    ui->cbBold->setChecked(f.bold);
    ui->cbItalic->setChecked(f.italic);
    ui->cbWrap->setChecked(o->wrap);
    // The positions 0, 1 and 2 for left, centre and right must match the array in applyObject.
    ui->cbAlign->setCurrentIndex((o->align & Qt::AlignHCenter) ? 1 : ((o->align & Qt::AlignRight) ? 2 : 0));
    ui->cbFrameLeft->setChecked(o->frame & report::FrameLeft);
    ui->cbFrameTop->setChecked(o->frame & report::FrameTop);
    ui->cbFrameRight->setChecked(o->frame & report::FrameRight);
    ui->cbFrameBottom->setChecked(o->frame & report::FrameBottom);
    selectFormat(o->format);
    ui->cbSymbology->setCurrentIndex(entryFor(ui->cbSymbology, o->symbology.isEmpty() ? QStringLiteral("auto") : o->symbology, o->symbology));
    ui->cbShowText->setChecked(o->showText);

    // The field list shows the field the text prints, when it prints just one.
    int entry = 0;
    if (const std::optional<report::PrintedField> printed = report::printedField(o->text)) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].dataSet.compare(printed->field.dataSet, Qt::CaseInsensitive) == 0 &&
                m_fields[i].field.compare(printed->field.field, Qt::CaseInsensitive) == 0)
                entry = ui->cbField->findData(i);
        ui->cbFieldUse->setCurrentIndex(ui->cbFieldUse->findData(int(printed->use)));
    } else {
        const QList<report::PrintVariable> variables = report::printVariables();
        for (int i = 0; i < variables.size(); ++i)
            if (o->text.trimmed().compare(variables[i].text, Qt::CaseInsensitive) == 0)
                entry = ui->cbField->findData(FirstVariable + i);
    }
    // findData gives -1 for a missing entry; the first entry, "no data field", is shown then.
    ui->cbField->setCurrentIndex(qMax(0, entry));
}

void TemplateDesigner::selectFormat(const QString &format)
{
    ui->cbFormat->setCurrentIndex(entryFor(ui->cbFormat, format, QStringLiteral("其他（") + format + QStringLiteral("）")));
}

void TemplateDesigner::showBand(const report::Band *b)
{
    ui->groupBand->setEnabled(b != nullptr);
    ui->edBandName->setText(b ? b->name : QString());
    if (!b)
        return;
    ui->cbBandKind->setCurrentIndex(ui->cbBandKind->findData(int(b->kind)));
    ui->edBandHeight->setValue(b->height);
    // Only data rows read a data set and only a group header has a group field. The enabled state
    // matters beyond looks: applyBand stores these two values only from an enabled control.
    const bool data = b->kind == report::BandKind::MasterData || b->kind == report::BandKind::DetailData;
    ui->cbDataSet->setEnabled(data);
    ui->cbDataSet->setCurrentIndex(entryFor(ui->cbDataSet, b->dataSet, report::dataSetCaption(b->dataSet)));
    ui->cbGroupField->setEnabled(b->kind == report::BandKind::GroupHeader);
    ui->cbGroupField->setCurrentIndex(entryFor(ui->cbGroupField, b->groupField, b->groupField));
}

// ---------------------------------------------------------------- edits

void TemplateDesigner::applyEdits()
{
    if (m_loading)
        return;
    if (report::ReportObject *o = currentObject())
        applyObject(*o);
    // The band is looked up only now because applyObject may have moved the object. Its
    // reselection has by then loaded the new band's values into the controls; without that, the
    // old band's height would be written into the new band.
    if (report::Band *b = currentBand())
        applyBand(*b);
    markModified();
    scheduleRefresh();
}

void TemplateDesigner::applyObject(report::ReportObject &o)
{
    const QString band = ui->cbBand->currentData().toString();
    if (!band.isEmpty() && o.band.compare(band, Qt::CaseInsensitive) != 0) {
        o.band = band;
        // The reselection reloads all controls from the object. Nothing is lost, since every
        // earlier edit was stored as it was made, and the values read below are the object's own
        // again.
        const QString keep = o.name;
        fillList();
        select(keep);
    }
    o.rect = QRectF(ui->edX->value(), ui->edY->value(), ui->edW->value(), ui->edH->value());
    if (takesText(&o)) {
        // This code runs for an edit of any control, so the comparison keeps a mere move or resize
        // from dropping the text filled for the print.
        if (o.text != ui->edText->toPlainText()) {
            o.text = ui->edText->toPlainText();
            m_report.resetText(o.name); // the edit shows instead of a text filled for the print
        }
        report::FontSpec f = o.font.value_or(m_work.font);
        const QString family = ui->cbFont->currentFont().family();
        // The family is stored only when the choice differs from the family the current font leads
        // with; otherwise the stored name stays as it is.
        if (family != f.toFont().families().value(0))
            f.family = family;
        f.size = ui->edFontSize->value();
        f.bold = ui->cbBold->isChecked();
        f.italic = ui->cbItalic->isChecked();
        // An object gets its own font only once it differs from the design's, so untouched objects
        // go on following the design. Once it has one, it keeps it, even if the values become
        // equal again.
        if (o.font || !(f == m_work.font))
            o.font = f;
    }
    if (o.kind == report::ObjectKind::Text) {
        static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // The list offers the horizontal alignment only; the vertical part is carried over. A list
        // without a current entry (-1) counts as left.
        o.align = horizontal[qBound(0, ui->cbAlign->currentIndex(), 2)] | (o.align & Qt::AlignVertical_Mask);
        o.wrap = ui->cbWrap->isChecked();
        o.format = ui->cbFormat->currentData().toString();
        o.frame = (ui->cbFrameLeft->isChecked() ? report::FrameLeft : 0) | (ui->cbFrameTop->isChecked() ? report::FrameTop : 0) |
                  (ui->cbFrameRight->isChecked() ? report::FrameRight : 0) | (ui->cbFrameBottom->isChecked() ? report::FrameBottom : 0);
    }
    if (o.kind == report::ObjectKind::Barcode) {
        o.symbology = ui->cbSymbology->currentData().toString();
        o.showText = ui->cbShowText->isChecked();
    }
}

void TemplateDesigner::applyBand(report::Band &b)
{
    // Stored before the kind, because a change of kind reloads the controls from the band and
    // would bring back the old height.
    b.height = ui->edBandHeight->value();
    const auto kind = report::BandKind(ui->cbBandKind->currentData().toInt());
    // Without a current entry the data reads as 0, which could pass for a real kind, so the index
    // is tested as well.
    if (ui->cbBandKind->currentIndex() >= 0 && kind != b.kind) {
        b.kind = kind;
        const QString keep = m_selected;
        fillList();
        select(keep);
        // Showing the band again enables the controls that fit the new kind before they are tested
        // below. After a change from data row to group header, the data set is left as stored and
        // the group field is read.
        m_loading = true;
        showBand(&b);
        m_loading = false;
    }
    if (ui->cbDataSet->isEnabled())
        b.dataSet = ui->cbDataSet->currentData().toString();
    if (ui->cbGroupField->isEnabled())
        b.groupField = ui->cbGroupField->currentData().toString();
}

// The text of the entry chosen in the field list, as the chosen way of printing it.
static QString chosenText(const Ui::TemplateDesigner &f, const QList<report::FieldChoice> &fields)
{
    // Gives an empty text for "no data field". The way of printing applies to fields only; a
    // printer value has one fixed text.
    const int entry = f.cbField->currentData().toInt();
    if (entry >= FirstVariable)
        return report::printVariables().value(entry - FirstVariable).text;
    if (entry < 0 || entry >= fields.size())
        return QString();
    return report::fieldExpression(fields[entry], report::FieldUse(f.cbFieldUse->currentData().toInt()));
}

void TemplateDesigner::fieldChosen()
{
    // An empty result leaves the object's text alone, so choosing "no data field" does not erase
    // it.
    const QString text = chosenText(*ui, m_fields);
    if (!text.isEmpty() && takesText(currentObject()))
        ui->edText->setPlainText(text); // the object prints the field; the edit is applied as typed text is
}

void TemplateDesigner::insertField()
{
    const QString text = chosenText(*ui, m_fields);
    if (text.isEmpty()) {
        ui::showMessage(QStringLiteral("请先在“数据字段”中选择要插入的字段。"), QString(), this);
        return;
    }
    // Goes in at the cursor or over the marked text, and the text's change signal stores it like
    // typing.
    ui->edText->insertPlainText(text);
    ui->edText->setFocus();
}

void TemplateDesigner::markModified()
{
    m_modified = true;
    // The test keeps repeated edits from adding a second star.
    setWindowTitle(windowTitle().endsWith(QLatin1Char('*')) ? windowTitle() : windowTitle() + QLatin1Char('*'));
}

// ---------------------------------------------------------------- the page

void TemplateDesigner::scheduleRefresh() { m_refresh->start(); }

void TemplateDesigner::refreshNow()
{
    // Takes the place of a refresh still waiting, which would only prepare the same page again.
    m_refresh->stop();
    // The report must have the design before it is prepared, or the page would show the state
    // before the edit.
    m_report.setDesign(m_work);
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(m_report.fileName()).fileName() +
                   (m_modified ? QStringLiteral("*") : QString()));
    m_pages = m_prepare ? m_prepare(1) : m_report.prepare(1);
    paintPage();
}

void TemplateDesigner::paintPage()
{
    const QSizeF page = m_work.pageSizeMM();
    // A page without width or height would make the divisions below divide by zero.
    if (page.isEmpty())
        return;
    // The whole page fits the view unless a closer look is chosen.
    const QSize view = ui->pageScroll->viewport()->size();
    constexpr double pad = 12;
    // Pixels per millimetre at natural size: 96 dpi gives about 3.78.
    const double screen = logicalDpiX() / 25.4;
    switch (ui->cbZoom->currentIndex()) {
    case 1:
        // Room is left for the vertical scroll bar, so that its appearing does not make the page
        // too wide.
        m_scale = (view.width() - 2 * pad - ui->pageScroll->verticalScrollBar()->sizeHint().width()) / page.width();
        break;
    case 2:
        m_scale = screen;
        break;
    case 3:
        m_scale = 1.5 * screen;
        break;
    case 4:
        m_scale = 2 * screen;
        break;
    default:
        // The tighter direction decides. A page of 210 × 297 mm in a view of 600 × 800 pixels
        // gives 576 / 210 = 2.74 and 776 / 297 = 2.61, so 2.61 is taken.
        m_scale = qMin((view.width() - 2 * pad) / page.width(), (view.height() - 2 * pad) / page.height());
    }
    // The lower limit also catches a view smaller than its padding, where the scale would come out
    // negative; eventFilter divides by it.
    m_scale = qMax(0.5, m_scale);

    QImage image(QSize(qRound(page.width() * m_scale), qRound(page.height() * m_scale)), QImage::Format_RGB32);
    // Pixels per millimetre times 1000 are dots per metre, so the image's resolution agrees with
    // the scale: 2.5 gives 2500, or 63.5 dpi.
    image.setDotsPerMeterX(qRound(m_scale * 1000));
    image.setDotsPerMeterY(qRound(m_scale * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Margins, then the page, then the selected object in red.
    painter.setPen(QPen(QColor(200, 200, 230), 1, Qt::DashLine));
    painter.drawRect(QRectF(m_work.margins.left() * m_scale, m_work.margins.top() * m_scale,
                            (page.width() - m_work.margins.left() - m_work.margins.right()) * m_scale,
                            (page.height() - m_work.margins.top() - m_work.margins.bottom()) * m_scale));
    if (!m_pages.pages.isEmpty())
        m_pages.paintPage(painter, 0);
    painter.setPen(QPen(Qt::red, 1));
    for (const report::PreparedItem *item : m_pages.itemsOf(m_selected, 0)) {
        const QRectF r = item->rect;
        // At least one pixel each way, so that a line of zero height still gets a visible frame.
        painter.drawRect(QRectF(r.x() * m_scale, r.y() * m_scale, qMax(1.0, r.width() * m_scale), qMax(1.0, r.height() * m_scale)));
    }
    painter.end();
    ui->pageView->setPixmap(QPixmap::fromImage(image));
}

bool TemplateDesigner::eventFilter(QObject *watched, QEvent *event)
{
    // The scale for a fitted page depends on the view's size, so the page is painted again, from
    // the pages already prepared.
    if (watched == ui->pageScroll->viewport() && event->type() == QEvent::Resize)
        paintPage();
    if (watched == ui->pageView && event->type() == QEvent::MouseButtonPress && !m_pages.pages.isEmpty()) {
        // The page stands in the middle of the view.
        const QSize shown = ui->pageView->pixmap().size();
        const QPointF origin((ui->pageView->width() - shown.width()) / 2.0, (ui->pageView->height() - shown.height()) / 2.0);
        // Turns the click into page millimetres: with a 600 pixel page in an 800 pixel wide label
        // the origin is at 100, and a click at 350 with scale 2.5 is at 100 mm.
        const QPointF at = (static_cast<QMouseEvent *>(event)->position() - origin) / m_scale;
        const auto &items = m_pages.pages.first().items;
        // Where items overlap, the later one in the list wins. The half millimetre around each
        // lets a line of zero height be hit at all.
        for (auto it = items.crbegin(); it != items.crend(); ++it)
            if (it->rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at)) {
                select(it->object);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- objects

QString TemplateDesigner::uniqueName(const QString &stem) const
{
    // Bands count as well as objects, since the selection knows an entry by its name alone. Gaps
    // are used again: with Memo1 and Memo3 present the next name is Memo2.
    for (int i = 1;; ++i) {
        const QString name = stem + QString::number(i);
        if (!m_work.object(name) && !m_work.band(name))
            return name;
    }
}

void TemplateDesigner::addObject(report::ObjectKind kind)
{
    // A new object goes to the chosen band, or to the band of the chosen object, and to the first
    // band when nothing is chosen.
    const report::Band *b = currentBand();
    if (!b && !m_work.bands.isEmpty())
        b = &m_work.bands.first();
    if (!b) {
        ui::showMessage(QStringLiteral("模板中没有可放置对象的区域。"), QString(), this);
        return;
    }
    report::ReportObject o;
    o.kind = kind;
    o.band = b->name;
    if (kind == report::ObjectKind::Line) {
        o.name = uniqueName(QStringLiteral("Line"));
        o.rect = QRectF(0, 0, 50, 0);
        o.lineWidth = 0.3;
    } else if (kind == report::ObjectKind::Barcode) {
        o.name = uniqueName(QStringLiteral("Barcode"));
        o.rect = QRectF(0, 0, 40, qMin(15.0, qMax(5.0, b->height)));
        o.text = QStringLiteral("0123456789");
        o.symbology = QStringLiteral("auto");
    } else {
        o.name = uniqueName(QStringLiteral("Memo"));
        // The height follows the band within 3 to 6 mm: a 4 mm band gives 4, a 10 mm band 6 and a
        // 1 mm band 3.
        o.rect = QRectF(0, 0, 40, qMin(6.0, qMax(3.0, b->height)));
        o.text = QStringLiteral("新文本");
    }
    m_work.objects << o;
    fillList();
    // Selecting loads the new object into the controls, so that applyEdits below stores its own
    // values back, marks the design as modified and schedules the refresh. Without the selection
    // it would work on another entry or none.
    select(o.name);
    m_loading = false;
    applyEdits();
}

void TemplateDesigner::deleteObject()
{
    const report::ReportObject *o = currentObject();
    if (!o)
        return;
    // Copied because the object, and with it this name, is gone once the entry is removed. Its
    // band becomes the selection afterwards.
    const QString band = o->band;
    for (int i = 0; i < m_work.objects.size(); ++i)
        if (&m_work.objects.at(i) == o) {
            m_work.objects.removeAt(i);
            break;
        }
    fillList();
    select(band);
    m_modified = true;
    refreshNow();
}

bool TemplateDesigner::save()
{
    m_report.setDesign(m_work);
    QString error;
    if (!m_report.saveToFile(QString(), &error)) {
        ui::showMessage(QStringLiteral("模板保存失败：") + error, QString(), this);
        return false;
    }
    // Cleared only after a successful save, so that after a failure closing asks again; the
    // refresh then takes the star off the title.
    m_modified = false;
    refreshNow();
    return true;
}

// The close button, Escape and the window's own close button all end here. The dialog stays open
// only when the operator wants to save and the save fails; a "no" closes it without writing the
// file.
void TemplateDesigner::reject()
{
    if (m_modified && ui::ask(QStringLiteral("模板已修改，是否保存？"), QString(), this) && !save())
        return;
    QDialog::reject();
}
