// SPDX-License-Identifier: GPL-3.0-or-later
// The window on generated projects: opened as the program starts it (the window built, the
// Load event with the project's name, shown) until its first picture is painted; and, with the
// big project open, the tree fully expanded and scrolled to its last row and repainted, which
// is what stays slow when a view holds one item per node instead of a model over the tree.
// Wall-clock time, since the user waits for the painting as much as for the processor.
#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QString>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "FrmTamrel.h"

namespace tamrel::bench {
namespace {

struct Dialogs {
  AnsweringPrompter prompter;
  CancelledFileDialog dialog;
  CancelledChooser chooser;
  gui::Injected injected() { return gui::Injected{&prompter, &dialog, &chooser, 0}; }
};

// Shown and painted: the events that showing queues are handled, then the whole window is
// rendered, which paints every visible control once more if the platform has not yet.
void showAndPaint(QWidget& w) {
  w.show();
  QApplication::processEvents();
  QPixmap picture = w.grab();
  benchmark::DoNotOptimize(picture.cacheKey());
}

QTreeView& treeOf(gui::FrmTamrel& w) { return *w.findChild<QTreeView*>(QStringLiteral("TreeView1")); }

void BM_WindowOpenAndShow(benchmark::State& state) {
  const QString file = QString::fromStdString(projectFile(static_cast<int>(state.range(0))));
  Dialogs d;
  for (auto _ : state) {
    auto w = std::make_unique<gui::FrmTamrel>(d.injected());
    w->load(file);
    showAndPaint(*w);
    state.PauseTiming();
    if (w->workspace().paths.size() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("the project did not open whole");
      break;
    }
    w.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
// Registered first, so that it is the process's first window: the fonts, the style and the
// icons are made during it, as they are when the program starts.
BENCHMARK(BM_WindowOpenAndShow)
    ->Name("BM_FirstWindowOpenAndShow")
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_WindowOpenAndShow)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One window with the big project; each iteration expands every node, scrolls to the last row
// and paints the tree, then (untimed) collapses it again.
void BM_TreeExpandAllScrollToEnd(benchmark::State& state) {
  Dialogs d;
  gui::FrmTamrel w(d.injected());
  w.load(QString::fromStdString(projectFile(static_cast<int>(state.range(0)))));
  showAndPaint(w);
  QTreeView& tree = treeOf(w);
  for (auto _ : state) {
    tree.expandAll();
    tree.scrollToBottom();
    QApplication::processEvents();
    QPixmap picture = tree.viewport()->grab();
    benchmark::DoNotOptimize(picture.cacheKey());
    state.PauseTiming();
    if (tree.verticalScrollBar()->value() != tree.verticalScrollBar()->maximum() ||
        tree.verticalScrollBar()->maximum() == 0) {
      state.SkipWithError("the tree did not scroll to its end");
      break;
    }
    tree.collapseAll();
    tree.scrollToTop();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeExpandAllScrollToEnd)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Page by page from the top of the fully expanded tree to its end, each page painted: what
// holding Page Down costs.
void BM_TreePageThrough(benchmark::State& state) {
  Dialogs d;
  gui::FrmTamrel w(d.injected());
  w.load(QString::fromStdString(projectFile(static_cast<int>(state.range(0)))));
  showAndPaint(w);
  QTreeView& tree = treeOf(w);
  tree.expandAll();
  QApplication::processEvents();
  QScrollBar& bar = *tree.verticalScrollBar();
  std::int64_t pages = 0;
  for (auto _ : state) {
    for (int v = 0; v < bar.maximum(); v += bar.pageStep()) {
      bar.setValue(v);
      QPixmap picture = tree.viewport()->grab();
      benchmark::DoNotOptimize(picture.cacheKey());
      ++pages;
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
  state.counters["rows"] = static_cast<double>(bar.maximum() + bar.pageStep());
}
BENCHMARK(BM_TreePageThrough)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tamrel::bench

int main(int argc, char** argv) {
  // No display is needed: the window is drawn off screen unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
