// The clipboard seen by another X11 client: on a fresh Xvfb server, xclip lists the targets and
// reads the bitmap as image/png and image/bmp (large answers in INCR portions), in the bitmap's
// own colours with the top row first; when another client takes the selection, the clipboard
// keeps its copy, and the next bitmap takes the selection back. The first copy is the export
// object's. Skipped without Xvfb or xclip.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "formats/import_exporter.h"
#include "platform/backend/backend.h"
#include "platform/clipboard/clipboard_internal.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "platform/thread/process_internal.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "tests/platform/gpi/gpi_fixture.h"

extern char** environ;

namespace {

bool HaveCommand(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// An Xvfb server of the test's own, ended by its process id.
class XServer {
 public:
  bool Start() {
    for (int attempt = 0; attempt < 20 && pid_ <= 0; ++attempt) {
      const int number = 300 + static_cast<int>(::getpid() % 300) + attempt;
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
      name_ = ":" + std::to_string(number);
      const char* argv[] = {"Xvfb", name_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset", nullptr};
      if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }
    for (int i = 0; pid_ > 0 && i < 100; ++i) {
      if (Display* d = XOpenDisplay(name_.c_str())) {
        XCloseDisplay(d);
        return true;
      }
      ::usleep(50000);
    }
    return false;
  }
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// What a command writes to its standard output, and whether it ended well.
bool RunCommand(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  return ::pclose(p) == 0;
}

// The clipboard selection's owner as the server sees it.
::Window SelectionOwner(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return None;
  const ::Window owner = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
  XCloseDisplay(d);
  return owner;
}

// Waits (at most 20 s of real time) until a client other than `previous` owns the selection.
bool WaitForOtherOwner(const std::string& display, ::Window previous) {
  for (int i = 0; i < 2000; ++i) {
    const ::Window owner = SelectionOwner(display);
    if (owner != None && owner != previous) return true;
    ::usleep(10000);
  }
  return false;
}

constexpr int kWidth = 640, kHeight = 480;

// The bitmap's colour of index k.
uint32_t ColourOf(int k) { return (uint32_t(k) << 16) | (uint32_t(255 - k) << 8) | uint32_t(k / 2); }

TEST(ClipboardX11, AnotherClientReadsTheBitmap) {
  if (!HaveCommand("Xvfb") || !HaveCommand("xclip")) GTEST_SKIP() << "Xvfb or xclip is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  ::setenv("DISPLAY", server.name().c_str(), 1);
  test::TempDir dir;

  // Noise, so that both encodings need INCR portions.
  std::vector<BYTE> pels(size_t(kWidth) * kHeight);
  std::mt19937 random(7);
  for (BYTE& p : pels) p = static_cast<BYTE>(random());
  auto expectedAt = [&](int x, int yTop) { return ColourOf(pels[size_t(kHeight - 1 - yTop) * kWidth + size_t(x)]); };

  auto d = test::StartSession([&] {
    if (!pl::backend::StartX11()) {
      ADD_FAILURE() << "no X11 backend";
      return 1;
    }
    const HAB hab = IThread::current().anchorBlock();
    gpitest::MemorySurface surface(4, 4);
    BITMAPINFO2 info;
    gpitest::FillInfo(info, kWidth, kHeight, 8);
    for (int k = 0; k < 256; ++k) {
      const uint32_t c = ColourOf(k);
      info.argbColor[k] = RGB2{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
    }
    BITMAPINFOHEADER2 h = gpitest::Header(kWidth, kHeight, 8);
    auto putOnClipboard = [&] {
      const HBITMAP hbm = GpiCreateBitmap(surface.hps, &h, CBM_INIT, pels.data(), &info);
      WinOpenClipbrd(hab);
      EXPECT_TRUE(WinSetClipbrdData(hab, hbm, CF_BITMAP, CFI_HANDLE));
      WinCloseClipbrd(hab);
    };
    // The first copy as the image window's Copy To Clipboard makes it: the caller keeps its
    // bitmap, the clipboard gets a copy.
    {
      const HBITMAP mine = GpiCreateBitmap(surface.hps, &h, CBM_INIT, pels.data(), &info);
      ImportExporter exporter(nullptr);
      EXPECT_EQ(exporter.StoreImageInClipboard(mine, 0), 0);
      EXPECT_NE(pl::clipboard::CurrentBitmap(), 0u);
      EXPECT_NE(pl::clipboard::CurrentBitmap(), mine);
      EXPECT_TRUE(GpiDeleteBitmap(mine));
    }

    std::string out;
    EXPECT_TRUE(RunCommand("xclip -selection clipboard -t TARGETS -o", out));
    EXPECT_NE(out.find("image/png"), std::string::npos) << out;
    EXPECT_NE(out.find("image/bmp"), std::string::npos) << out;
    EXPECT_NE(out.find("TARGETS"), std::string::npos) << out;

    // image/png: the bitmap's colours, the top row first.
    EXPECT_TRUE(RunCommand("xclip -selection clipboard -t image/png -o", out));
    EXPECT_GT(out.size(), size_t{65536});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, out.data(), out.size())) {
      image.format = PNG_FORMAT_RGB;
      std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
      EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
      EXPECT_EQ(image.width, unsigned(kWidth));
      EXPECT_EQ(image.height, unsigned(kHeight));
      size_t wrong = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const png_byte* p = rgb.data() + (size_t(y) * kWidth + size_t(x)) * 3;
          wrong += ((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]) != expectedAt(x, y);
        }
      EXPECT_EQ(wrong, 0u);
    } else {
      ADD_FAILURE() << "xclip gave no PNG file (" << out.size() << " bytes)";
    }

    // image/bmp: 24-bit rows, the bottom row first, as BMP files hold them.
    EXPECT_TRUE(RunCommand("xclip -selection clipboard -t image/bmp -o", out));
    const size_t rowBytes = size_t(kWidth) * 3;
    if (out.size() == 54 + rowBytes * kHeight && out.compare(0, 2, "BM") == 0) {
      size_t wrong = 0;
      for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
          const auto* p = reinterpret_cast<const unsigned char*>(out.data()) + 54 + size_t(row) * rowBytes + size_t(x) * 3;
          wrong += ((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]) != expectedAt(x, kHeight - 1 - row);
        }
      EXPECT_EQ(wrong, 0u);
    } else {
      ADD_FAILURE() << "xclip gave no BMP file of the bitmap (" << out.size() << " bytes)";
    }

    // Another client takes the selection: the clipboard keeps its bitmap. xclip takes it from
    // a child it leaves in the background, so the test waits until the server names another
    // owner (a sleep on the session's clock passes no real time).
    const ::Window ours = SelectionOwner(server.name());
    EXPECT_NE(ours, ::Window(None));
    EXPECT_EQ(std::system("printf text | xclip -selection clipboard -i"), 0);
    EXPECT_TRUE(WaitForOtherOwner(server.name(), ours));
    EXPECT_TRUE(RunCommand("xclip -selection clipboard -o", out));
    EXPECT_EQ(out, "text");
    EXPECT_NE(pl::clipboard::CurrentBitmap(), 0u);
    // The next bitmap takes the selection back.
    putOnClipboard();
    EXPECT_TRUE(RunCommand("xclip -selection clipboard -t TARGETS -o", out));
    EXPECT_NE(out.find("image/png"), std::string::npos) << out;

    WinOpenClipbrd(hab);
    WinEmptyClipbrd(hab);
    WinCloseClipbrd(hab);
    pl::process::StopBackend();
    return 0;
  });
  EXPECT_EQ(d->WaitForExit(120000).exitCode, 0);
}

}  // namespace
