/*
 * Implements the logistics company dialog: a two-column, read-only model over a vector of
 * LogisticsCompany rows, shown in a flat tree view. RefreshData is the one path that fills the
 * model. It reads LogisticsStore with the keyword box's text and updates the total label, and it
 * runs on each non-spontaneous show, on search, on Enter in the keyword box and after an import.
 * Copy, export and import work on the model's current rows and pass the details to
 * copyCompanyText, LogisticsExport and LogisticsImport through the shared WindowContext.
 */
#include "logisticswindow.h"

#include "platform/clock.h"

#include "logistics/logisticsexport.h"
#include "logistics/logisticsimport.h"
#include "logistics/logisticsstore.h"
#include "orderimages.h"
#include "platform/appinfo.h"
#include "session/prompt.h"
#include "session/shell.h"
#include "store/storeerror.h"
#include "toolbarbutton.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// The rows of the company list: the code as the row's caption (with the
// order picture) and the name beside it.
class LogisticsListModel : public QAbstractTableModel
{
public:
    explicit LogisticsListModel(QObject *parent) : QAbstractTableModel(parent) {}

    // Views and the window's actions read the rows through this; only setCompanies changes them.
    const QVector<LogisticsCompany> &companies() const { return m_companies; }

    // The vector is taken by value and moved in. The model reset tells attached views that every
    // row and the selection are gone, so no stale index survives.
    void setCompanies(QVector<LogisticsCompany> companies)
    {
        beginResetModel();
        m_companies = std::move(companies);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The list is flat: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_companies.size());
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Guards against an index whose row is past the end of the current list.
        if (!index.isValid() || index.row() >= m_companies.size())
            return QVariant();
        const LogisticsCompany &company = m_companies.at(index.row());
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? company.buttonId : company.companyName;
        if (role == Qt::DecorationRole && index.column() == 0)
            return OrderImages::image(OrderImages::OrderImage);
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        // Any horizontal section other than 0 gets the name heading.
        return section == 0 ? QStringLiteral("编码") : QStringLiteral("快递公司名称");
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Rows can be selected but, with no editable flag, never edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    QVector<LogisticsCompany> m_companies;
};

LogisticsWindow::LogisticsWindow(const WindowContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_model(new LogisticsListModel(this))
{
    setObjectName(QStringLiteral("TfrmLogistics"));
    setWindowTitle(QStringLiteral("快递公司列表"));
    setModal(true);

    // With no root decoration and no expanding, the tree view works as a multi-column list.
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("RzListView"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Extended selection lets the user copy several rows at once, and SelectRows makes
    // selectedRows report each picked row once.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With a custom menu policy the view emits a viewport position, which is mapped to the screen
    // before the popup opens.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setIconSize(QSize(16, 16));
    m_list->header()->setStretchLastSection(true); // the last column reaches the edge
    m_list->header()->setSectionsMovable(false);
    m_list->setModel(m_model);
    m_list->setColumnWidth(0, 90);
    m_list->setColumnWidth(1, 200);

    // Shows the zero caption until the first show fills the list.
    m_total = new QLabel(LogisticsStore::totalCaption(0), this);
    m_total->setObjectName(QStringLiteral("_PanelSource_Total"));

    buildMenu();
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        m_menu->popup(m_list->viewport()->mapToGlobal(position));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_list, 1);
    auto *statusBar = new QHBoxLayout;
    statusBar->setContentsMargins(4, 0, 4, 0);
    statusBar->addWidget(m_total);
    statusBar->addStretch(1);
    layout->addLayout(statusBar);

    resize(420, 480);
}

QWidget *LogisticsWindow::buildToolbar()
{
    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    QToolButton *quit =
        addToolbarButton(bar, QStringLiteral("退出"), QStringLiteral("_LoginSource"));
    QToolButton *exportButton =
        addToolbarButton(bar, QStringLiteral("导出"), QStringLiteral("RzToolButton1"));
    // The base data can be replaced here, not only from the debug view's
    // hidden menu entry.
    QToolButton *importButton =
        addToolbarButton(bar, QStringLiteral("导入"), QStringLiteral("_ImportBaseData"));
    // The tooltip shows the import's file dialog title.
    importButton->setToolTip(LogisticsImport::openTitle());
    bar->addSeparator();
    auto *label = new QLabel(QStringLiteral("关键字: "), bar);
    bar->addWidget(label);
    m_keyword = new QLineEdit(bar);
    m_keyword->setObjectName(QStringLiteral("_SourceKeyword"));
    m_keyword->setMinimumWidth(140);
    label->setBuddy(m_keyword);
    bar->addWidget(m_keyword);
    QToolButton *search =
        addToolbarButton(bar, QStringLiteral("搜索"), QStringLiteral("RzToolButton2"));

    connect(quit, &QToolButton::clicked, this, &LogisticsWindow::reject);
    connect(exportButton, &QToolButton::clicked, this, &LogisticsWindow::ExportCSV);
    connect(importButton, &QToolButton::clicked, this, &LogisticsWindow::importBaseData);
    // The search button and Enter in the keyword box both reload with the keyword.
    connect(search, &QToolButton::clicked, this, &LogisticsWindow::RefreshData);
    connect(m_keyword, &QLineEdit::returnPressed, this, &LogisticsWindow::RefreshData);
    return bar;
}

void LogisticsWindow::buildMenu()
{
    m_menu = new QMenu(this);
    // The trailing spaces widen the caption.
    QAction *exportAction =
        m_menu->addAction(QStringLiteral("导出(&E)...") + QString(13, QLatin1Char(' ')));
    exportAction->setObjectName(QStringLiteral("E1"));
    connect(exportAction, &QAction::triggered, this, &LogisticsWindow::ExportCSV);
    m_menu->addSeparator();

    QMenu *copy = m_menu->addMenu(QStringLiteral("复制文本 "));
    copy->setObjectName(QStringLiteral("N1"));
    // Each copy entry carries its field tag, both as the action's data and captured by value in
    // its lambda.
    const std::pair<const char *, int> items[] = {{"N2", -1}, {"N3", 0}};
    const QString captions[] = {QStringLiteral("复制 编码") + QString(11, QLatin1Char(' ')),
                                QStringLiteral("复制 快递公司名称")};
    for (int i = 0; i < 2; ++i) {
        QAction *action = copy->addAction(captions[i]);
        action->setObjectName(QString::fromLatin1(items[i].first));
        const int tag = items[i].second;
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { CopyText_Source(tag); });
    }
}

void LogisticsWindow::showEvent(QShowEvent *event)
{
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        RefreshData();
    QDialog::showEvent(event);
}

void LogisticsWindow::RefreshData()
{
    // On a store error the message is shown and companies stays empty, so the list is cleared and
    // the total reads zero.
    QVector<LogisticsCompany> companies;
    try {
        companies = LogisticsStore(m_context.db).search(m_keyword->text());
    } catch (const StoreError &error) {
        m_context.prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
    m_model->setCompanies(std::move(companies));
    // The caption counts the rows actually loaded after the keyword filter.
    m_total->setText(LogisticsStore::totalCaption(m_model->rowCount()));
}

QList<int> LogisticsWindow::selectedRowNumbers() const
{
    QList<int> rows;
    // selectedRows returns rows in selection order; sorting hands copyCompanyText the rows top to
    // bottom, so picking row 5 and then row 2 gives 2, 5.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LogisticsWindow::CopyText_Source(int tag)
{
    const QString text = copyCompanyText(m_model->companies(), selectedRowNumbers(), tag);
    // An empty result leaves the clipboard as it was.
    if (!text.isEmpty())
        m_context.clipboard.setText(text);
}

void LogisticsWindow::ExportCSV()
{
    // Exports the rows the model now holds, so a keyword search also limits the export; today's
    // date comes from the context clock.
    LogisticsExport::ExportCSV(m_context.prompt, m_model->companies(), m_context.clock.today());
}

void LogisticsWindow::importBaseData()
{
    // Declined or not, failed or not: the list shows what the table holds.
    LogisticsImport(m_context).importBaseData();
    RefreshData();
}
