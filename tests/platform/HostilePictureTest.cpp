// Feed pictures made to hurt, from a real server on a loopback port: a few
// bytes that declare a giant picture, vector pictures, formats we do not
// take. They are refused from their header, before any decoding, and cost
// no more memory than a small picture does.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/http/PictureHeader.h"
#include "tests/support/LoopbackServer.h"

namespace ty {
namespace {

using test::Answer;

// Most significant byte first, as PNG stores its numbers: Be32(13) gives the bytes 00 00 00 0d.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
// Least significant byte first, as GIF and BMP store theirs. Bits above the low 16 are dropped,
// and Le32 relies on that to split its value into a low and a high half.
std::string Le16(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
std::string Le32(uint32_t v) {
  return Le16(v) + Le16(v >> 16);
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    // One bit per turn: 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so
    // the constant is mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG whose header (with a good checksum) declares w x h, cut short after
// the start of its pixel data.
std::string PngHeader(uint32_t w, uint32_t h) {
  // The explicit length is needed because the literal contains zero bytes; without it the string
  // would end at the first one. The checksum below covers this whole piece, the "IHDR" tag
  // included, but not the length in front of it.
  const std::string ihdr = "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  const std::string idat = "IDAT" + std::string("\x78\x9c", 2) + std::string(2000, '\0');
  // The pixel chunk claims 200000 bytes but only 2002 follow, so the file is tiny and incomplete
  // whatever size it declares.
  return "\x89PNG\r\n\x1a\n" + Be32(13) + ihdr + Be32(Crc32(ihdr)) + Be32(200000) + idat;
}

std::string JpegHeader(uint32_t w, uint32_t h) {
  std::string app0 =
      std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  // Height comes before width in this segment, each as two bytes with the high one first: 20000 is
  // written as 4e 20. Larger sizes than 65535 cannot be expressed.
  std::string sof = std::string("\xff\xc0\x00\x11\x08", 5) + static_cast<char>(h >> 8) +
                    static_cast<char>(h) + static_cast<char>(w >> 8) + static_cast<char>(w) +
                    std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return std::string("\xff\xd8", 2) + app0 + sof + std::string(1000, '\x55');
}

// A GIF states a size twice, once for the screen and once for the image placed on it. Taking them
// separately lets a test make the two disagree.
std::string GifHeader(uint32_t screenW, uint32_t screenH, uint32_t imageW, uint32_t imageH) {
  return "GIF89a" + Le16(screenW) + Le16(screenH) + std::string("\x00\x00\x00\x2c", 4) + Le32(0) +
         Le16(imageW) + Le16(imageH) + std::string("\x00\x08", 2) + std::string(1000, '\x7f');
}

// The declared file size matches the declared dimensions, though only 1000 bytes of pixels follow.
// For 20000 x 20000 it is 1200000054, which still fits in 32 bits.
std::string BmpHeader(uint32_t w, uint32_t h) {
  return "BM" + Le32(54 + 3 * w * h) + Le32(0) + Le32(54) + Le32(40) + Le32(w) + Le32(h) + Le16(1) +
         Le16(24) + std::string(24, '\0') + std::string(1000, '\x10');
}

// A real 1x1 GIF.
const std::string kTinyGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    43);

// A real picture of the given size, encoded by SDL_image.
std::string Encoded(int w, int h, bool jpeg) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
  // The memory stream cannot grow, so the buffer holds the raw pixels plus 64 kB of room for
  // headers and poorly compressed data: 66048 bytes for a 16x8 picture.
  std::vector<char> buf(static_cast<size_t>(w) * h * 4 + 65536);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  if (jpeg)
    IMG_SaveJPG_RW(s, rw, 0, 90);
  else
    IMG_SavePNG_RW(s, rw, 0);
  // The write position is the encoded length. It can be read here because the save calls were
  // passed 0 and left the stream open.
  const auto size = static_cast<size_t>(SDL_RWtell(rw));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buf.data(), size);
}

HttpResult WaitFor(const HttpHandle& r) {
  // After 20 s the loop gives up and the result is returned as it stands, so a stuck request shows
  // up as a failed check in the caller and not as a hang.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!r->Done() && std::chrono::steady_clock::now() < guard) {
    HttpClient::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return r->result();
}

// Peak resident memory (kB) of a child process that fetches one picture,
// counted from the moment it starts fetching.
long PeakKbFetching(const std::string& url) {
  HttpClient::Shutdown();  // the child starts a worker of its own
  int out[2];
  if (::pipe(out) != 0) return -1;
  // Only the calling thread survives a fork, so a worker started earlier would not exist in the
  // child. That is why the client is shut down first.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // fetch begins.
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak count
    const HttpResult r = WaitFor(HttpClient::GetImage(url));
    (void)r;
    long kb = -1;
    // substr(6) cuts off the "VmHWM:" label, and stol skips the blanks and stops at the unit. If
    // the line is not found, kb stays -1.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) kb = std::stol(line.substr(6));
    HttpClient::Shutdown();
    const bool sent = ::write(out[1], &kb, sizeof kb) == static_cast<ssize_t>(sizeof kb);
    ::_exit(sent ? 0 : 1);
  }
  ::close(out[1]);
  long kb = -1;
  // The parent has closed its own writing end, so if the child dies without an answer this read
  // returns 0 instead of blocking, and the result becomes -1.
  if (::read(out[0], &kb, sizeof kb) != static_cast<ssize_t>(sizeof kb)) kb = -1;
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return kb;
}

// The client is stopped before and after each test, so no worker thread carries over from one to
// the next.
class HostilePictureTest : public ::testing::Test {
 protected:
  void SetUp() override { HttpClient::Shutdown(); }
  void TearDown() override { HttpClient::Shutdown(); }
  test::LoopbackServer server;
};

TEST_F(HostilePictureTest, PicturesAreJudgedByTheirHeaderBeforeDecoding) {
  struct Case {
    const char* path;
    std::string body;
    int w, h;  // the decoded size; 0 when refused
    const char* errorHas;
  };
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">)"
                          R"(<rect width="20000" height="20000" fill="red"/></svg>)";
  // The accepted 1024x1024 and the refused 1025x1 show that the limit applies to each side, not to
  // the area. The GIF with a 1x1 screen is judged by its larger image. "/png-cut" keeps 20 bytes:
  // 8 of signature, 4 of length, 4 of tag and 4 of width, so the height is missing.
  const Case cases[] = {
      {"/png", Encoded(16, 8, false), 16, 8, ""},
      {"/png-at-cap", Encoded(1024, 1024, false), 1024, 1024, ""},
      {"/jpeg", Encoded(16, 8, true), 16, 8, ""},
      {"/gif", kTinyGif, 1, 1, ""},
      {"/bmp", test::BmpPicture(8, 4), 8, 4, ""},
      {"/png-bomb", PngHeader(20000, 20000), 0, 0, "declares 20000x20000"},
      {"/png-wide", PngHeader(1025, 1), 0, 0, "declares 1025x1"},
      {"/jpeg-bomb", JpegHeader(20000, 20000), 0, 0, "declares 20000x20000"},
      {"/gif-bomb", GifHeader(20000, 20000, 20000, 20000), 0, 0, "declares 20000x20000"},
      {"/gif-lying-screen", GifHeader(1, 1, 20000, 20000), 0, 0, "declares 20000x20000"},
      {"/bmp-bomb", BmpHeader(20000, 20000), 0, 0, "declares 20000x20000"},
      {"/svg", svg, 0, 0, "vector picture"},
      {"/svg-xml", "\xef\xbb\xbf\n <?xml version=\"1.0\"?>" + svg, 0, 0, "vector picture"},
      {"/pnm", "P6\n20000 20000\n255\n" + std::string(1000, 'x'), 0, 0, "not a picture format"},
      {"/png-cut", PngHeader(16, 8).substr(0, 20), 0, 0, "cut short"},
      {"/png-no-size", PngHeader(0, 5), 0, 0, "no size"},
      {"/jpeg-no-frame", std::string("\xff\xd8\xff\xd9", 4), 0, 0, "cut short"},
  };
  for (const auto& c : cases) server.Route(c.path, Answer(200, c.body));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpResult r = WaitFor(HttpClient::GetImage(server.Url(c.path)));
    EXPECT_EQ(r.ok, c.w > 0) << r.error;
    ASSERT_EQ(r.surface != nullptr, c.w > 0) << r.error;
    if (r.surface) {
      EXPECT_EQ(r.surface->w, c.w);
      EXPECT_EQ(r.surface->h, c.h);
    } else {
      EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    }
  }

  // What each refused picture costs, against a small good one.
  const long baseline = PeakKbFetching(server.Url("/png"));
  ASSERT_GT(baseline, 0);
  for (const auto& c : cases) {
    if (c.w > 0) continue;
    SCOPED_TRACE(c.path);
    const long peak = PeakKbFetching(server.Url(c.path));
    // A failed measurement is -1, which would slip under the limit below and pass.
    ASSERT_GT(peak, 0);
    // The margin is 10 MB. Decoded at 4 bytes a pixel, a 20000x20000 picture would take 1.6 GB, so
    // even a partial decode would stand out.
    EXPECT_LT(peak, baseline + 10 * 1024) << "baseline " << baseline << " kB";
  }
}

TEST(PictureHeader, ReadsSizesWithoutDecoding) {
  struct Case {
    std::string bytes;
    bool ok;
    int w, h;
  };
  // For a GIF each side is the larger of screen and image: 10x20 with an image of 50x6 gives
  // 50x20. A negative BMP height only marks the row order, so -6 is reported as 6.
  const Case cases[] = {
      {PngHeader(300, 200), true, 300, 200},
      {PngHeader(0xffffffffu, 1), false, 0, 0},
      {JpegHeader(640, 480), true, 640, 480},
      {std::string("\xff\xd8\xff\xe0\x00\x01", 6), false, 0, 0},  // a length that covers nothing
      {GifHeader(10, 20, 5, 6), true, 10, 20},
      {GifHeader(10, 20, 50, 6), true, 50, 20},
      {BmpHeader(7, 9), true, 7, 9},
      {"BM" + Le32(0) + Le32(0) + Le32(0) + Le32(40) + Le32(5) + Le32(static_cast<uint32_t>(-6)) +
           Le32(0),
       true, 5, 6},  // stored top-down
      {"", false, 0, 0},
      {"GIF89a", false, 0, 0},
  };
  for (const auto& c : cases) {
    PictureHeader h;
    std::string why;
    EXPECT_EQ(ReadPictureHeader(c.bytes, h, why), c.ok) << why;
    if (c.ok) {
      EXPECT_EQ(h.width, c.w);
      EXPECT_EQ(h.height, c.h);
    } else {
      // A refusal must give its reason, since the fetch test above looks for that text in the
      // request's error.
      EXPECT_FALSE(why.empty());
    }
  }
}

}  // namespace
}  // namespace ty
