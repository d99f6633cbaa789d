// The start-up benchmark's reference: a bare Qt window with a table of 5,000 rows, reporting its
// first painted frame the way the program does ("first frame at <ns> ns, <rows> rows") and quitting.
#include <QApplication>
#include <QEvent>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 6;

class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_reported || event->type() != QEvent::Paint)
            return false;
        m_reported = true;
        QTimer::singleShot(0, qApp, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first frame at %lld ns, %d rows\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, kRows);
            std::fflush(stderr);
            QCoreApplication::quit();
        });
        return false;
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTableWidget table(kRows, kColumns);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            table.setItem(row, column, new QTableWidgetItem(QStringLiteral("Row %1, %2").arg(row).arg(column)));
    table.resize(1280, 800);
    table.installEventFilter(new FirstFrameWatcher(&table));
    table.show();
    return application.exec();
}
