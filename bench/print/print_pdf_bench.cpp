// Printing an image to the built-in PDF queue as a user does, timed from the Print dialog's
// OK to the PDF file closed (the progress dialog asks the print thread for the job, the page is
// drawn, rendered with cairo and written with its sidecar). The queue dialog before it is not
// timed. Inputs: the shared Voyager frame, and a synthetic frame four times its size.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/print/pdf_render.h"
#include "tests/support/print_session.h"

namespace {

void PrintToPdf(benchmark::State& state, test::GreyImage image) {
  test::PrintSessionOptions o;
  o.image = std::move(image);
  test::PrintSession session(o);
  auto& d = session.driver();
  size_t printed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session.Print();
    HWND options = session.WaitForDialog("Printing Options");
    d.PressButton(options, DID_OK);
    HWND print = session.WaitForDialog("Print");
    state.ResumeTiming();
    d.PressButton(print, DID_OK);
    d.WaitUntil([&] { return pl::print::testing::Jobs().size() > printed; });
    state.PauseTiming();
    auto jobs = pl::print::testing::Jobs();
    if (jobs.size() != printed + 1 || !jobs.back().submitted) {
      state.SkipWithError("the print did not reach the PDF queue");
      break;
    }
    printed = jobs.size();
    std::remove(jobs.back().pdfPath.c_str());
    state.ResumeTiming();
  }
}

void BM_PrintVoyagerFrame(benchmark::State& state) { PrintToPdf(state, test::VoyagerFrame()); }

void BM_PrintLargeFrame(benchmark::State& state) {
  test::GreyImage image;
  image.width = image.height = 1600;
  image.pels.resize(size_t(1600) * 1600);
  uint32_t x = 12345;
  for (auto& p : image.pels) p = uint8_t((x = x * 1103515245 + 12345) >> 24);  // noise: hard to compress
  PrintToPdf(state, std::move(image));
}

BENCHMARK(BM_PrintVoyagerFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLargeFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The part of the job cairo does: the recorded page of the Voyager frame rendered as PDF.
void BM_RenderVoyagerPage(benchmark::State& state) {
  test::GreyImage frame = test::VoyagerFrame();
  pl::gpi::PageBlit blit;
  blit.targetLowerLeft = {154, 3726};
  blit.targetUpperRight = {10959, 14531};
  blit.sourceX1 = blit.cx = frame.width;
  blit.sourceY1 = blit.cy = frame.height;
  blit.index.resize(frame.pels.size());
  for (int32_t y = 0; y < frame.height; ++y)
    std::copy_n(&frame.pels[size_t(y) * 800], 800, &blit.index[size_t(frame.height - 1 - y) * 800]);
  for (int i = 0; i < 256; ++i) blit.table.rgb[size_t(i)] = uint32_t(i) * 0x010101;
  blit.table.count = 256;
  const pl::print::Form letter = pl::print::StandardForms().front();
  std::vector<std::vector<pl::gpi::PageBlit>> pages{{blit}};
  for (auto _ : state) {
    std::string pdf = pl::print::RenderPdf(letter, pages);
    benchmark::DoNotOptimize(pdf.data());
  }
}
BENCHMARK(BM_RenderVoyagerPage)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
