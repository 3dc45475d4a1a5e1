#include "core/reportdesigner.h"

#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox *lengthBox(QWidget *parent, const char *name, double max = 2000)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(-max, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

QString kindCaption(report::ObjectKind k)
{
    switch (k) {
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

} // namespace

TemplateDesigner::TemplateDesigner(report::Report &report, Prepare prepare, QWidget *parent)
    : QDialog(parent), m_report(report), m_prepare(std::move(prepare)), m_work(report.design())
{
    setObjectName(QStringLiteral("TemplateDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 720);

    objectList = new QTreeWidget(this);
    objectList->setObjectName(QStringLiteral("objectList"));
    objectList->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型")});
    objectList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    pageView = new QLabel(this);
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pageView->installEventFilter(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(pageView);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *props = new QWidget(this);
    auto *form = new QFormLayout(props);
    edName = new QLineEdit(props);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    cbBand = new QComboBox(props);
    cbBand->setObjectName(QStringLiteral("cbBand"));
    edX = lengthBox(props, "edX");
    edY = lengthBox(props, "edY");
    edW = lengthBox(props, "edW");
    edH = lengthBox(props, "edH");
    edText = new QPlainTextEdit(props);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setTabChangesFocus(true);
    cbFont = new QFontComboBox(props);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    edFontSize = new QDoubleSpinBox(props);
    edFontSize->setObjectName(QStringLiteral("edFontSize"));
    edFontSize->setRange(4, 96);
    edFontSize->setDecimals(1);
    cbBold = new QCheckBox(QStringLiteral("粗体"), props);
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbItalic = new QCheckBox(QStringLiteral("斜体"), props);
    cbItalic->setObjectName(QStringLiteral("cbItalic"));
    cbWrap = new QCheckBox(QStringLiteral("自动换行"), props);
    cbWrap->setObjectName(QStringLiteral("cbWrap"));
    cbAlign = new QComboBox(props);
    cbAlign->setObjectName(QStringLiteral("cbAlign"));
    cbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    edFormat = new QLineEdit(props);
    edFormat->setObjectName(QStringLiteral("edFormat"));
    edFormat->setPlaceholderText(QStringLiteral("数字格式，如 0.00"));
    edBandHeight = lengthBox(props, "edBandHeight");
    edBandHeight->setMinimum(0);

    auto *styleRow = new QHBoxLayout;
    styleRow->addWidget(cbBold);
    styleRow->addWidget(cbItalic);
    styleRow->addWidget(cbWrap);
    form->addRow(QStringLiteral("名称"), edName);
    form->addRow(QStringLiteral("所在区域"), cbBand);
    form->addRow(QStringLiteral("左"), edX);
    form->addRow(QStringLiteral("上"), edY);
    form->addRow(QStringLiteral("宽"), edW);
    form->addRow(QStringLiteral("高"), edH);
    form->addRow(QStringLiteral("文本/表达式"), edText);
    form->addRow(QStringLiteral("字体"), cbFont);
    form->addRow(QStringLiteral("字号"), edFontSize);
    form->addRow(QString(), styleRow);
    form->addRow(QStringLiteral("对齐"), cbAlign);
    form->addRow(QStringLiteral("格式"), edFormat);
    form->addRow(QStringLiteral("区域高度"), edBandHeight);
    auto *hint = new QLabel(QStringLiteral("表达式写在方括号中，如 [RMDBDataSet1.\"合计\"]、"
                                           "[Sum(RMDBDataSet1.\"合计\",MasterData1)]、[CurrToBigNum(...)]、[PAGE#]"),
                            props);
    hint->setWordWrap(true);
    form->addRow(hint);

    auto *split = new QSplitter(this);
    split->addWidget(objectList);
    split->addWidget(scroll);
    split->addWidget(props);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 560, 320});

    auto button = [this](const char *name, const QString &caption) { return commandButton(name, caption, this); };
    btnAddText = button("btnAddText", QStringLiteral("添加文本"));
    btnAddLine = button("btnAddLine", QStringLiteral("添加线条"));
    btnDelete = button("btnDelete", QStringLiteral("删除对象"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAddText);
    buttons->addWidget(btnAddLine);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(200);
    connect(m_refresh, &QTimer::timeout, this, guarded([this] { refreshNow(); }));

    connect(objectList, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        m_selected = item ? item->text(0) : QString();
        showSelection();
        scheduleRefresh();
    }));
    auto edited = guarded([this] { applyEdits(); });
    for (QDoubleSpinBox *b : {edX, edY, edW, edH, edFontSize, edBandHeight})
        connect(b, &QDoubleSpinBox::valueChanged, this, edited);
    connect(edText, &QPlainTextEdit::textChanged, this, edited);
    connect(edFormat, &QLineEdit::textChanged, this, edited);
    connect(cbFont, &QFontComboBox::currentFontChanged, this, edited);
    connect(cbBand, &QComboBox::currentIndexChanged, this, edited);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, edited);
    for (QCheckBox *c : {cbBold, cbItalic, cbWrap})
        connect(c, &QCheckBox::toggled, this, edited);
    connect(btnAddText, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Text); }));
    connect(btnAddLine, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Line); }));
    connect(btnDelete, &QPushButton::clicked, this, guarded([this] { deleteObject(); }));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(btnClose, &QPushButton::clicked, this, guarded([this] { reject(); }));

    fillList();
    if (objectList->topLevelItemCount() > 0)
        objectList->setCurrentItem(objectList->topLevelItem(0));
    showSelection();
    refreshNow();
}

void TemplateDesigner::fillList()
{
    m_loading = true;
    objectList->clear();
    cbBand->clear();
    for (const report::Band &b : m_work.bands) {
        auto *bandItem = new QTreeWidgetItem(objectList, {b.name, QStringLiteral("区域：") + report::bandKindName(b.kind)});
        cbBand->addItem(b.name);
        for (const report::ReportObject *o : m_work.objectsOf(b.name))
            new QTreeWidgetItem(bandItem, {o->name, kindCaption(o->kind)});
    }
    objectList->expandAll();
    m_loading = false;
}

report::ReportObject *TemplateDesigner::currentObject() { return m_work.object(m_selected); }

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
    const auto found = objectList->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return false;
    objectList->setCurrentItem(found.first());
    return true;
}

void TemplateDesigner::showSelection()
{
    m_loading = true;
    const report::ReportObject *o = currentObject();
    const report::Band *b = currentBand();
    const bool text = o && (o->kind == report::ObjectKind::Text || o->kind == report::ObjectKind::Barcode);
    for (QWidget *w : std::initializer_list<QWidget *>{cbBand, edX, edY, edW, edH})
        w->setEnabled(o != nullptr);
    for (QWidget *w : std::initializer_list<QWidget *>{edText, cbFont, edFontSize, cbBold, cbItalic})
        w->setEnabled(text);
    for (QWidget *w : std::initializer_list<QWidget *>{cbWrap, cbAlign, edFormat})
        w->setEnabled(o && o->kind == report::ObjectKind::Text);
    edBandHeight->setEnabled(b != nullptr);
    btnDelete->setEnabled(o != nullptr);

    edName->setText(m_selected);
    if (o) {
        cbBand->setCurrentIndex(cbBand->findText(o->band, Qt::MatchFixedString));
        edX->setValue(o->rect.x());
        edY->setValue(o->rect.y());
        edW->setValue(o->rect.width());
        edH->setValue(o->rect.height());
        edText->setPlainText(o->text);
        const report::FontSpec f = o->font.value_or(m_work.font);
        cbFont->setCurrentFont(f.toFont());
        edFontSize->setValue(f.size);
        cbBold->setChecked(f.bold);
        cbItalic->setChecked(f.italic);
        cbWrap->setChecked(o->wrap);
        cbAlign->setCurrentIndex((o->align & Qt::AlignHCenter) ? 1 : ((o->align & Qt::AlignRight) ? 2 : 0));
        edFormat->setText(o->format);
    } else {
        edText->clear();
        edFormat->clear();
    }
    if (b)
        edBandHeight->setValue(b->height);
    m_loading = false;
}

void TemplateDesigner::applyEdits()
{
    if (m_loading)
        return;
    if (report::ReportObject *o = currentObject()) {
        if (cbBand->currentIndex() >= 0 && o->band.compare(cbBand->currentText(), Qt::CaseInsensitive) != 0) {
            o->band = cbBand->currentText();
            const QString keep = o->name;
            fillList();
            select(keep);
        }
        o->rect = QRectF(edX->value(), edY->value(), edW->value(), edH->value());
        if (o->kind == report::ObjectKind::Text || o->kind == report::ObjectKind::Barcode) {
            if (o->text != edText->toPlainText()) {
                o->text = edText->toPlainText();
                m_report.resetText(o->name); // the edit shows instead of a text filled for the print
            }
            report::FontSpec f = o->font.value_or(m_work.font);
            const QString family = cbFont->currentFont().family();
            if (family != f.toFont().families().value(0))
                f.family = family;
            f.size = edFontSize->value();
            f.bold = cbBold->isChecked();
            f.italic = cbItalic->isChecked();
            if (o->font || !(f == m_work.font))
                o->font = f;
        }
        if (o->kind == report::ObjectKind::Text) {
            static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            o->align = horizontal[qBound(0, cbAlign->currentIndex(), 2)] | (o->align & Qt::AlignVertical_Mask);
            o->wrap = cbWrap->isChecked();
            o->format = edFormat->text().trimmed();
        }
    }
    if (report::Band *b = currentBand())
        b->height = edBandHeight->value();
    m_modified = true;
    setWindowTitle(windowTitle().endsWith(QLatin1Char('*')) ? windowTitle() : windowTitle() + QLatin1Char('*'));
    scheduleRefresh();
}

void TemplateDesigner::scheduleRefresh() { m_refresh->start(); }

void TemplateDesigner::refreshNow()
{
    m_refresh->stop();
    m_report.setDesign(m_work);
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(m_report.fileName()).fileName() +
                   (m_modified ? QStringLiteral("*") : QString()));
    m_pages = m_prepare ? m_prepare(1) : m_report.prepare(1);
    const QSizeF page = m_work.pageSizeMM();
    QImage image(QSize(qRound(page.width() * m_scale), qRound(page.height() * m_scale)), QImage::Format_RGB32);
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
    m_pages.paintPage(painter, 0);
    painter.setPen(QPen(Qt::red, 1));
    for (const report::PreparedItem *item : m_pages.itemsOf(m_selected, 0)) {
        const QRectF r = item->rect;
        painter.drawRect(QRectF(r.x() * m_scale, r.y() * m_scale, qMax(1.0, r.width() * m_scale), qMax(1.0, r.height() * m_scale)));
    }
    painter.end();
    pageView->setPixmap(QPixmap::fromImage(image));
}

bool TemplateDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pageView && event->type() == QEvent::MouseButtonPress && !m_pages.pages.isEmpty()) {
        const QPointF at = static_cast<QMouseEvent *>(event)->position() / m_scale;
        const auto &items = m_pages.pages.first().items;
        for (auto it = items.crbegin(); it != items.crend(); ++it)
            if (it->rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at)) {
                select(it->object);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

QString TemplateDesigner::uniqueName(const QString &stem) const
{
    for (int i = 1;; ++i) {
        const QString name = stem + QString::number(i);
        if (!m_work.object(name) && !m_work.band(name))
            return name;
    }
}

void TemplateDesigner::addObject(report::ObjectKind kind)
{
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
    } else {
        o.name = uniqueName(QStringLiteral("Memo"));
        o.rect = QRectF(0, 0, 40, qMin(6.0, qMax(3.0, b->height)));
        o.text = QStringLiteral("新文本");
    }
    m_work.objects << o;
    fillList();
    select(o.name);
    m_loading = false;
    applyEdits();
}

void TemplateDesigner::deleteObject()
{
    const report::ReportObject *o = currentObject();
    if (!o)
        return;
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
    m_modified = false;
    refreshNow();
    return true;
}

void TemplateDesigner::reject()
{
    if (m_modified && ui::ask(QStringLiteral("模板已修改，是否保存？"), QString(), this) && !save())
        return;
    QDialog::reject();
}
