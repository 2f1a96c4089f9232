// Measures how live the Qt window stays during a conversion: it asks for a
// repaint every 10 ms and prints the largest gap between two repaints of the
// window from the click of "Convert" to the job's end.
//   QT_QPA_PLATFORM=offscreen repaint_gap RESULTS_FILE
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include "main_dialog.h"
#include "path_picker.h"

namespace {

// Notes the time of each paint of the window, and the largest gap between two.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : m_window(window) { m_clock.start(); }

    qint64 largestGapMs = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint) {
            const qint64 now = m_clock.elapsed();
            if (paints > 0) {
                largestGapMs = std::max(largestGapMs, now - m_last);
            }
            m_last = now;
            ++paints;
        }
        return false;
    }

private:
    QWidget* m_window;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QApplication::arguments().size() != 2) {
        QTextStream(stderr) << "Usage: repaint_gap RESULTS_FILE\n";
        return 2;
    }
    orrindale::app::MainDialog dlg;
    dlg.show();
    QApplication::processEvents();
    dlg.findChild<orrindale::app::PathPicker*>("resultsPicker")
        ->findChild<QLineEdit*>()
        ->setText(QApplication::arguments()[1]);

    PaintWatch watch(&dlg);
    dlg.installEventFilter(&watch);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &dlg, [&dlg] { dlg.update(); });
    repaint.start(10);
    QElapsedTimer job;
    QObject::connect(&dlg, &orrindale::app::MainDialog::jobEnded, &app, [&] {
        QTextStream(stdout) << "conversion " << job.elapsed() << " ms, " << watch.paints
                            << " repaints, largest gap between two " << watch.largestGapMs
                            << " ms\n";
        QApplication::quit();
    });
    job.start();
    dlg.findChild<QPushButton*>("convertButton")->click();
    return QApplication::exec();
}
