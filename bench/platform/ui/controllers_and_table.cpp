// Rearranging a large array controller, and repainting a page of a large bound table after
// scrolling, each beside the plain library doing the same work.
#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/Predicate.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// The number of records used by every benchmark in this file.
constexpr int Rows = 10000;
// Three named fields plus five numbers give the eight table columns.
constexpr int Columns = 8;

class Record : public Object {
    PLATFORM_KEY_TABLE
public:
    QString name;
    QString group;
    int age = 0;
    // Five values, exposed as keys v0 to v4.
    double values[Columns - 3] = {};
};

const KeyTable& Record::staticKeyTable()
{
    // Built in a lambda because the loop adds one computed key per value; each getter captures its
    // own index i.
    static const KeyTable table = [] {
        KeyTableBuilder<Record> builder(&Object::staticKeyTable());
        builder.computed("name", [](const Record& r) { return QVariant(r.name); })
            .computed("group", [](const Record& r) { return QVariant(r.group); })
            .computed("age", [](const Record& r) { return QVariant(r.age); });
        for (int i = 0; i < Columns - 3; ++i)
            builder.computed(QStringLiteral("v%1").arg(i), [i](const Record& r) { return QVariant(r.values[i]); });
        return builder.build();
    }();
    return table;
}

QList<ObjectRef> makeRecords()
{
    // Seed 42 gives the same records on every call, so each benchmark and its reference work on
    // identical data.
    QRandomGenerator random(42);
    QList<ObjectRef> records;
    for (int i = 0; i < Rows; ++i) {
        auto record = std::make_shared<Record>();
        record->name = QStringLiteral("Activity %1").arg(random.bounded(100000));
        record->group = QStringLiteral("g%1").arg(random.bounded(12));
        record->age = int(random.bounded(80));
        for (double& value : record->values)
            value = random.bounded(1000.0);
        records.append(record);
    }
    return records;
}

PredicateRef compoundFilter()
{
    // Keeps records aged 20 or more whose group is not "g3".
    return CompoundPredicate::andPredicate({ComparisonPredicate::withKeyPath("age", PredicateOperatorType::GreaterThanOrEqualTo, 20),
                                            ComparisonPredicate::withKeyPath("group", PredicateOperatorType::NotEqualTo, QStringLiteral("g3"))});
}

QList<SortDescriptorRef> twoKeySort()
{
    // Sorts by group first, then by name, with false passed to the name descriptor.
    return {std::make_shared<SortDescriptor>("group"), std::make_shared<SortDescriptor>("name", false)};
}

void BM_RearrangeTenThousandObjects(benchmark::State& state)
{
    QZArrayController controller;
    controller.setContent(makeRecords());
    controller.setFilterPredicate(compoundFilter());
    controller.setSortDescriptors(twoKeySort());
    // Each rearrangement starts from the content's own order.
    for (auto _ : state) {
        controller.setWillRearrangeLater(true);
        controller.rearrangeObjects();
        benchmark::DoNotOptimize(controller.arrangedObjects().size());
    }
    // Read after the timed loop, from the last rearrangement.
    state.counters["arranged"] = double(controller.arrangedObjects().size());
}
BENCHMARK(BM_RearrangeTenThousandObjects)->Unit(benchmark::kMillisecond);

// The same filter and sort through the predicate and sort-descriptor calls themselves.
void BM_ReferenceFilterAndSort(benchmark::State& state)
{
    const QList<ObjectRef> records = makeRecords();
    const PredicateRef filter = compoundFilter();
    const QList<SortDescriptorRef> sort = twoKeySort();
    qsizetype count = 0;
    for (auto _ : state) {
        // Filters first, then sorts only the records that passed.
        const QList<ObjectRef> arranged = sortedUsingDescriptors(filter->filtered(records), sort);
        count = arranged.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["arranged"] = double(count);
}
BENCHMARK(BM_ReferenceFilterAndSort)->Unit(benchmark::kMillisecond);

const QSize WindowSize(900, 600);

void BM_TablePageAfterScrolling(benchmark::State& state)
{
    auto controller = std::make_shared<ArrayController>();
    controller->setContent(makeRecords());
    Window window(QRectF(0, 0, WindowSize.width(), WindowSize.height()));
    auto* table = new TableView(QRectF(0, 0, WindowSize.width(), WindowSize.height()));
    window.setContentView(table);
    const QStringList keys = {"name", "group", "age", "v0", "v1", "v2", "v3", "v4"};
    for (const QString& key : keys) {
        auto column = std::make_unique<TableColumn>(key);
        column->setWidth(110);
        // Each column's values come through the key path "arrangedObjects." plus its key, for
        // example "arrangedObjects.v0".
        column->bind(BindingName::Value, controller, "arrangedObjects." + key);
        table->addTableColumn(std::move(column));
    }
    window.orderFront();
    // Lets the shown window lay out and draw before the first timed scroll.
    QCoreApplication::processEvents();
    QWidget* viewport = table->qtView()->viewport();
    QScrollBar* bar = table->qtView()->verticalScrollBar();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Advances one page and returns to the top once the next step would reach the maximum;
        // with a page step of 500 and a maximum of 1000, values go 0, 500, 0.
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        viewport->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // The visible range is inclusive, hence the plus one.
    const auto [first, last] = table->visibleRowRange();
    state.counters["rows"] = double(last - first + 1);
    state.counters["columns"] = double(table->numberOfColumns());
}
BENCHMARK(BM_TablePageAfterScrolling)->Unit(benchmark::kMillisecond);

// A plain QTreeView over a QStandardItemModel of the same texts, drawn by Qt's own delegate.
void BM_ReferenceQtTreeViewPage(benchmark::State& state)
{
    const QList<ObjectRef> records = makeRecords();
    const QStringList keys = {"name", "group", "age", "v0", "v1", "v2", "v3", "v4"};
    // Holds the same texts the bound table shows, read through the same keys.
    QStandardItemModel model(Rows, Columns);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            model.setItem(row, column, new QStandardItem(records[row]->valueForKey(keys[column]).toString()));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    // Per-pixel scrolling, so a page step moves by pixels, not whole rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.resize(WindowSize);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Estimates the rows on a page from the first row's height; the max guards against a zero
    // height.
    state.counters["rows"] = double(view.viewport()->height() / std::max(1, view.sizeHintForRow(0)));
}
BENCHMARK(BM_ReferenceQtTreeViewPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
