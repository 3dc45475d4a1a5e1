#include "core/reportdesigner.h"
#include "ui_reportdesigner.h"

#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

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
    : QDialog(parent), ui(std::make_unique<Ui::TemplateDesigner>()), m_report(report), m_prepare(std::move(prepare)),
      m_work(report.design())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->objectList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->pageView->installEventFilter(this);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({220, 560, 320});

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(200);
    connect(m_refresh, &QTimer::timeout, this, guarded([this] { refreshNow(); }));

    connect(ui->objectList, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        m_selected = item ? item->text(0) : QString();
        showSelection();
        scheduleRefresh();
    }));
    auto edited = guarded([this] { applyEdits(); });
    for (QDoubleSpinBox *b : {ui->edX, ui->edY, ui->edW, ui->edH, ui->edFontSize, ui->edBandHeight})
        connect(b, &QDoubleSpinBox::valueChanged, this, edited);
    connect(ui->edText, &QPlainTextEdit::textChanged, this, edited);
    connect(ui->edFormat, &QLineEdit::textChanged, this, edited);
    connect(ui->cbFont, &QFontComboBox::currentFontChanged, this, edited);
    connect(ui->cbBand, &QComboBox::currentIndexChanged, this, edited);
    connect(ui->cbAlign, &QComboBox::currentIndexChanged, this, edited);
    for (QCheckBox *c : {ui->cbBold, ui->cbItalic, ui->cbWrap})
        connect(c, &QCheckBox::toggled, this, edited);
    connect(ui->btnAddText, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Text); }));
    connect(ui->btnAddLine, &QPushButton::clicked, this, guarded([this] { addObject(report::ObjectKind::Line); }));
    connect(ui->btnDelete, &QPushButton::clicked, this, guarded([this] { deleteObject(); }));
    connect(ui->btnSave, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(ui->btnClose, &QPushButton::clicked, this, guarded([this] { reject(); }));

    fillList();
    if (ui->objectList->topLevelItemCount() > 0)
        ui->objectList->setCurrentItem(ui->objectList->topLevelItem(0));
    showSelection();
    refreshNow();
}

TemplateDesigner::~TemplateDesigner() = default;

void TemplateDesigner::fillList()
{
    m_loading = true;
    ui->objectList->clear();
    ui->cbBand->clear();
    for (const report::Band &b : m_work.bands) {
        auto *bandItem = new QTreeWidgetItem(ui->objectList, {b.name, QStringLiteral("区域：") + report::bandKindName(b.kind)});
        ui->cbBand->addItem(b.name);
        for (const report::ReportObject *o : m_work.objectsOf(b.name))
            new QTreeWidgetItem(bandItem, {o->name, kindCaption(o->kind)});
    }
    ui->objectList->expandAll();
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
    const auto found = ui->objectList->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return false;
    ui->objectList->setCurrentItem(found.first());
    return true;
}

void TemplateDesigner::showSelection()
{
    m_loading = true;
    const report::ReportObject *o = currentObject();
    const report::Band *b = currentBand();
    const bool text = o && (o->kind == report::ObjectKind::Text || o->kind == report::ObjectKind::Barcode);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbBand, ui->edX, ui->edY, ui->edW, ui->edH})
        w->setEnabled(o != nullptr);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->edText, ui->cbFont, ui->edFontSize, ui->cbBold, ui->cbItalic})
        w->setEnabled(text);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbWrap, ui->cbAlign, ui->edFormat})
        w->setEnabled(o && o->kind == report::ObjectKind::Text);
    ui->edBandHeight->setEnabled(b != nullptr);
    ui->btnDelete->setEnabled(o != nullptr);

    ui->edName->setText(m_selected);
    if (o) {
        ui->cbBand->setCurrentIndex(ui->cbBand->findText(o->band, Qt::MatchFixedString));
        ui->edX->setValue(o->rect.x());
        ui->edY->setValue(o->rect.y());
        ui->edW->setValue(o->rect.width());
        ui->edH->setValue(o->rect.height());
        ui->edText->setPlainText(o->text);
        const report::FontSpec f = o->font.value_or(m_work.font);
        ui->cbFont->setCurrentFont(f.toFont());
        ui->edFontSize->setValue(f.size);
        ui->cbBold->setChecked(f.bold);
        ui->cbItalic->setChecked(f.italic);
        ui->cbWrap->setChecked(o->wrap);
        ui->cbAlign->setCurrentIndex((o->align & Qt::AlignHCenter) ? 1 : ((o->align & Qt::AlignRight) ? 2 : 0));
        ui->edFormat->setText(o->format);
    } else {
        ui->edText->clear();
        ui->edFormat->clear();
    }
    if (b)
        ui->edBandHeight->setValue(b->height);
    m_loading = false;
}

void TemplateDesigner::applyEdits()
{
    if (m_loading)
        return;
    if (report::ReportObject *o = currentObject()) {
        if (ui->cbBand->currentIndex() >= 0 && o->band.compare(ui->cbBand->currentText(), Qt::CaseInsensitive) != 0) {
            o->band = ui->cbBand->currentText();
            const QString keep = o->name;
            fillList();
            select(keep);
        }
        o->rect = QRectF(ui->edX->value(), ui->edY->value(), ui->edW->value(), ui->edH->value());
        if (o->kind == report::ObjectKind::Text || o->kind == report::ObjectKind::Barcode) {
            if (o->text != ui->edText->toPlainText()) {
                o->text = ui->edText->toPlainText();
                m_report.resetText(o->name); // the edit shows instead of a text filled for the print
            }
            report::FontSpec f = o->font.value_or(m_work.font);
            const QString family = ui->cbFont->currentFont().family();
            if (family != f.toFont().families().value(0))
                f.family = family;
            f.size = ui->edFontSize->value();
            f.bold = ui->cbBold->isChecked();
            f.italic = ui->cbItalic->isChecked();
            if (o->font || !(f == m_work.font))
                o->font = f;
        }
        if (o->kind == report::ObjectKind::Text) {
            static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            o->align = horizontal[qBound(0, ui->cbAlign->currentIndex(), 2)] | (o->align & Qt::AlignVertical_Mask);
            o->wrap = ui->cbWrap->isChecked();
            o->format = ui->edFormat->text().trimmed();
        }
    }
    if (report::Band *b = currentBand())
        b->height = ui->edBandHeight->value();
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
    ui->pageView->setPixmap(QPixmap::fromImage(image));
}

bool TemplateDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->pageView && event->type() == QEvent::MouseButtonPress && !m_pages.pages.isEmpty()) {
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
