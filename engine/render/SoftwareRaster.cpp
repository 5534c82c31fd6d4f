#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ty::raster {

uint32_t PackTint(Color c) {
  return (uint32_t{c.A8()} << 24) | (uint32_t{c.R8()} << 16) | (uint32_t{c.G8()} << 8) | c.B8();
}

namespace {

// std::ceil for values well inside int range, without its call: every row
// of every triangle and quad takes two.
inline int CeilInt(double v) {
  const int t = static_cast<int>(v);
  return t + (static_cast<double>(t) < v);
}

// x * y / 255, rounded, for bytes.
inline uint32_t Mul8(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// The frame is opaque (every frame starts with a clear), so the result is too.
inline uint32_t BlendOne(uint32_t d, uint32_t s, uint32_t tint) {
  uint32_t a = s >> 24;
  if (tint != 0xffffffffu) {
    a = Mul8(a, tint >> 24);
    s = (Mul8((s >> 16) & 0xff, (tint >> 16) & 0xff) << 16) |
        (Mul8((s >> 8) & 0xff, (tint >> 8) & 0xff) << 8) | Mul8(s & 0xff, tint & 0xff);
  }
  if (a == 0) return d;
  if (a == 255) return s | 0xff000000u;
  uint32_t k = a + (a >> 7);  // 0..256
  uint32_t rb = (((s & 0xff00ffu) * k + (d & 0xff00ffu) * (256 - k)) >> 8) & 0xff00ffu;
  uint32_t g = (((s & 0x00ff00u) * k + (d & 0x00ff00u) * (256 - k)) >> 8) & 0x00ff00u;
  return 0xff000000u | rb | g;
}

#if defined(__SSE2__)
// x * y / 255 on 16-bit lanes holding bytes.
inline __m128i Mul8x(__m128i x, __m128i y) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels of source and frame, widened to 16-bit lanes.
inline __m128i BlendTwo(__m128i d, __m128i s, __m128i tint, bool tinted) {
  if (tinted) s = Mul8x(s, tint);
  // Alpha into every lane of its pixel, then 0..255 -> 0..256.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
  a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
  __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), a);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, inv)), 8);
}
#endif

// Blends count texels over out; fetch4(i) gives texels i..i+3 (SSE2) and
// fetch1(i) texel i, so they can be read straight from a texture's row.
template <class Fetch4, class Fetch1>
inline void BlendWith(uint32_t* out, int count, uint32_t tint, const Fetch4& fetch4,
                      const Fetch1& fetch1) {
  int i = 0;
#if defined(__SSE2__)
  const bool tinted = tint != 0xffffffffu;
  const __m128i zero = _mm_setzero_si128();
  const __m128i t16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(tint)), zero);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  for (; i + 4 <= count; i += 4) {
    __m128i s = fetch4(i);
    __m128i alphas = _mm_and_si128(s, opaque);
    if (!tinted && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    __m128i lo = BlendTwo(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), t16, tinted);
    __m128i hi = BlendTwo(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), t16, tinted);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#else
  (void)fetch4;
#endif
  for (; i < count; ++i) out[i] = BlendOne(out[i], fetch1(i), tint);
}

// Blends count texels (already sampled) over out.
void BlendRow(uint32_t* out, const uint32_t* texels, int count, uint32_t tint) {
  BlendWith(
      out, count, tint,
      [texels](int i) {
#if defined(__SSE2__)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
#else
        return i;
#endif
      },
      [texels](int i) { return texels[i]; });
}

// True when texels [from, to] of a row are all one colour (a sky's
// gradient, a flat panel): such a row is blended as that colour.
bool Uniform(const uint32_t* row, int from, int to) {
  const uint32_t c = row[from];
  int i = from + 1;
#if defined(__SSE2__)
  const __m128i c4 = _mm_set1_epi32(static_cast<int>(c));
  for (; i + 4 <= to + 1; i += 4)
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), c4)) != 0xffff)
      return false;
#endif
  for (; i <= to; ++i)
    if (row[i] != c) return false;
  return true;
}

// Samples and blends one row of a quad whose row lies in one texture row
// (u in 16.16 texels, every step inside it), without a copy between.
void SampleRow(uint32_t* out, int count, const uint32_t* row, int32_t u, int32_t du,
               uint32_t tint) {
  const int first = u >> 16, last = (u + (count - 1) * du) >> 16;
  if (Uniform(row, std::min(first, last), std::max(first, last))) {
    // Every pixel samples the same texel: the same bytes as sampling each.
    const uint32_t c = row[first];
    BlendWith(
        out, count, tint,
        [c](int) {
#if defined(__SSE2__)
          return _mm_set1_epi32(static_cast<int>(c));
#else
          return c;
#endif
        },
        [c](int) { return c; });
    return;
  }
  BlendWith(
      out, count, tint,
      [row, u, du](int i) {
        const int32_t w = u + i * du;
#if defined(__SSE2__)
        return _mm_set_epi32(static_cast<int>(row[(w + 3 * du) >> 16]),
                             static_cast<int>(row[(w + 2 * du) >> 16]),
                             static_cast<int>(row[(w + du) >> 16]), static_cast<int>(row[w >> 16]));
#else
        return w;
#endif
      },
      [row, u, du](int i) { return row[(u + i * du) >> 16]; });
}

// Samples one row of a quad into texels. u, v step in 16.16 texels; kSafe
// when every step stays inside the texture, which spares the clamping.
template <bool kRow, bool kSafe>
void Sample(uint32_t* texels, int count, const ConstPixels& src, int32_t u, int32_t v, int32_t du,
            int32_t dv) {
  const int32_t maxU = (src.width << 16) - 1, maxV = (src.height << 16) - 1;
  const uint32_t* row =
      src.data + static_cast<std::ptrdiff_t>(std::clamp(v, 0, maxV) >> 16) * src.pitch;
  for (int i = 0; i < count; ++i, u += du, v += dv) {
    if constexpr (kRow) {
      texels[i] = row[(kSafe ? u : std::clamp(u, 0, maxU)) >> 16];
    } else {
      int32_t cu = kSafe ? u : std::clamp(u, 0, maxU), cv = kSafe ? v : std::clamp(v, 0, maxV);
      texels[i] = src.data[static_cast<std::ptrdiff_t>(cv >> 16) * src.pitch + (cu >> 16)];
    }
  }
}

void Span(uint32_t* out, int count, const ConstPixels& src, int64_t u, int64_t v, int64_t du,
          int64_t dv, uint32_t tint) {
  constexpr int kChunk = 256;
  uint32_t texels[kChunk];
  for (int done = 0; done < count; done += kChunk) {
    const int n = std::min(kChunk, count - done);
    const int64_t uEnd = u + du * (n - 1), vEnd = v + dv * (n - 1);
    const int64_t maxU = (int64_t{src.width} << 16) - 1, maxV = (int64_t{src.height} << 16) - 1;
    const bool safe = std::min(u, uEnd) >= 0 && std::max(u, uEnd) <= maxU &&
                      std::min(v, vEnd) >= 0 && std::max(v, vEnd) <= maxV;
    auto u32 = static_cast<int32_t>(std::clamp<int64_t>(u, INT32_MIN / 2, INT32_MAX / 2));
    auto v32 = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    auto du32 = static_cast<int32_t>(du), dv32 = static_cast<int32_t>(dv);
    if (dv == 0 && safe) {
      SampleRow(out + done, n, src.data + static_cast<std::ptrdiff_t>(v32 >> 16) * src.pitch, u32,
                du32, tint);
      u += du * n;
      continue;
    }
    if (dv == 0) {
      Sample<true, false>(texels, n, src, u32, v32, du32, dv32);
    } else {
      if (safe)
        Sample<false, true>(texels, n, src, u32, v32, du32, dv32);
      else
        Sample<false, false>(texels, n, src, u32, v32, du32, dv32);
    }
    BlendRow(out + done, texels, n, tint);
    u += du * n;
    v += dv * n;
  }
}

// The x range [lo, hi) where f0 + df * x lies in [0, 1).
inline void Inside(double f0, double df, double& lo, double& hi) {
  if (std::fabs(df) < 1e-12) {
    if (f0 < 0 || f0 >= 1) hi = lo - 1;
    return;
  }
  double a = (0 - f0) / df, b = (1 - f0) / df;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

}  // namespace

void DrawQuad(Pixels& dst, const ConstPixels& src, const Quad& q) {
  if (!dst.data || !src.data || src.width <= 0 || src.height <= 0) return;
  if ((q.tint >> 24) == 0) return;
  const Vec2 e1 = q.p1 - q.p0, e3 = q.p3 - q.p0;
  const double det = static_cast<double>(e1.x) * e3.y - static_cast<double>(e1.y) * e3.x;
  if (std::fabs(det) < 1e-9) return;
  // Pixel position -> (s, t): the parallelogram's own coordinates.
  const double is_x = e3.y / det, is_y = -e3.x / det;
  const double it_x = -e1.y / det, it_y = e1.x / det;
  const Vec2 p2 = q.p1 + e3;
  float minX = std::min({q.p0.x, q.p1.x, q.p3.x, p2.x}),
        maxX = std::max({q.p0.x, q.p1.x, q.p3.x, p2.x});
  float minY = std::min({q.p0.y, q.p1.y, q.p3.y, p2.y}),
        maxY = std::max({q.p0.y, q.p1.y, q.p3.y, p2.y});
  int y0 = std::max(0, static_cast<int>(std::floor(minY))),
      y1 = std::min(dst.height - 1, static_cast<int>(std::ceil(maxY)));
  int xClip0 = std::max(0, static_cast<int>(std::floor(minX)));
  int xClip1 = std::min(dst.width - 1, static_cast<int>(std::ceil(maxX)));
  if (y0 > y1 || xClip0 > xClip1) return;

  // (s, t) -> texel coordinates in 16.16.
  const double W = src.width, H = src.height;
  const double u0 = q.uv0.x * W, v0 = q.uv0.y * H;
  const double uS = (q.uv1.x - q.uv0.x) * W, vS = (q.uv1.y - q.uv0.y) * H;
  const double uT = (q.uv3.x - q.uv0.x) * W, vT = (q.uv3.y - q.uv0.y) * H;
  const double dsdx = is_x, dtdx = it_x;
  const double dudx = uS * dsdx + uT * dtdx, dvdx = vS * dsdx + vT * dtdx;
  for (int y = y0; y <= y1; ++y) {
    const double py = y + 0.5 - q.p0.y;
    // s and t at pixel centre x + 0.5 are s0 + dsdx * x.
    const double s0 = is_x * (0.5 - q.p0.x) + is_y * py;
    const double t0 = it_x * (0.5 - q.p0.x) + it_y * py;
    double lo = xClip0, hi = xClip1 + 1.0;
    Inside(s0, dsdx, lo, hi);
    Inside(t0, dtdx, lo, hi);
    if (!(lo < hi)) continue;  // nothing covered; also keeps lo and hi within the clip
    int xa = CeilInt(lo - 1e-9), xb = CeilInt(hi - 1e-9);  // [xa, xb)
    xa = std::max(xa, xClip0);
    xb = std::min(xb, xClip1 + 1);
    if (xa >= xb) continue;
    const double s = s0 + dsdx * xa, t = t0 + dtdx * xa;
    const double u = u0 + uS * s + uT * t, v = v0 + vS * s + vT * t;
    auto fx = [](double f) { return static_cast<int64_t>(f * 65536.0 + (f >= 0 ? 0.5 : -0.5)); };
    uint32_t* row = dst.data + static_cast<std::ptrdiff_t>(y) * dst.pitch + xa;
    Span(row, xb - xa, src, fx(u), fx(v), fx(dudx), fx(dvdx), q.tint);
  }
}

namespace {

// Where the edge from a to b (b lower on screen) crosses the row at y. An
// upright edge crosses at its own x: the same sum gives exactly that, so
// its rows are spared the division.
inline double EdgeX(Vec2 a, Vec2 b, double y) {
  return a.x + (static_cast<double>(b.x) - a.x) * ((y - a.y) / (static_cast<double>(b.y) - a.y));
}

// Pixels [xa, xb) whose centres lie in [left, right).
inline void Covered(double left, double right, int width, int& xa, int& xb) {
  left = std::clamp(left, -1.0, width + 1.0);
  right = std::clamp(right, -1.0, width + 1.0);
  xa = std::max(0, CeilInt(left - 0.5));
  xb = std::min(width, CeilInt(right - 0.5));
}

// Spans of rows [ya, yb) between the long edge l0-l2 and the short edge
// s0-s1, into out (two ints a row). Rows go two at a time where SSE2 is
// there; both forms do the same double sums, so they give the same pixels.
#if defined(__x86_64__) && defined(__GNUC__)
#define TY_RASTER_AVX 1
#define TY_AVX __attribute__((target("avx")))
struct EdgeAvx {
  __m256d ax, ay, dx, dy;
  bool upright;
};
TY_AVX inline void MakeEdgeAvx(EdgeAvx& e, Vec2 a, Vec2 b) {
  const double dx = static_cast<double>(b.x) - a.x;
  e.ax = _mm256_set1_pd(a.x);
  e.ay = _mm256_set1_pd(a.y);
  e.dx = _mm256_set1_pd(dx);
  e.dy = _mm256_set1_pd(static_cast<double>(b.y) - a.y);
  e.upright = dx == 0;
}
TY_AVX inline void CrossAvx(const EdgeAvx& e, const __m256d& yc, __m256d& x) {
  x = e.upright
          ? e.ax
          : _mm256_add_pd(e.ax, _mm256_mul_pd(e.dx, _mm256_div_pd(_mm256_sub_pd(yc, e.ay), e.dy)));
}
// CeilInt on four lanes: the truncation, plus one where it fell short.
TY_AVX inline __m128i CeilAvx(const __m256d& v) {
  const __m128i t = _mm256_cvttpd_epi32(v);
  const __m256d low = _mm256_cmp_pd(_mm256_cvtepi32_pd(t), v, _CMP_LT_OQ);
  const __m128 m = _mm_shuffle_ps(_mm256_castps256_ps128(_mm256_castpd_ps(low)),
                                  _mm256_extractf128_ps(_mm256_castpd_ps(low), 1),
                                  _MM_SHUFFLE(2, 0, 2, 0));
  return _mm_sub_epi32(t, _mm_castps_si128(m));
}
// Four rows at a time, for processors with AVX; returns the first row not
// done. No fused multiply-add: the sums round as the scalar ones do.
TY_AVX int SpansAvx(int* out, int ya, int yb, Vec2 l0, Vec2 l2, Vec2 s0, Vec2 s1, int width) {
  EdgeAvx el, es;
  MakeEdgeAvx(el, l0, l2);
  MakeEdgeAvx(es, s0, s1);
  const __m256d lo = _mm256_set1_pd(-1.0), hi = _mm256_set1_pd(width + 1.0),
                half = _mm256_set1_pd(0.5);
  // The first pixel not left of each edge's crossing. Clamping, the half
  // pixel and the ceiling all keep order, so the span's ends are the lesser
  // and greater of the two edges' columns, as if taken from the crossings.
  auto column = [&](const __m256d& x) TY_AVX {
    return CeilAvx(_mm256_sub_pd(_mm256_min_pd(_mm256_max_pd(x, lo), hi), half));
  };
  // An upright edge (a terrain sliver's side) has one column for every row.
  const __m128i uprightL = column(el.ax), uprightS = column(es.ax);
  const __m128i zero = _mm_setzero_si128(), right = _mm_set1_epi32(width);
  int y = ya;
  for (; y + 4 <= yb; y += 4) {
    const __m256d yc = _mm256_add_pd(_mm256_set_pd(y + 3, y + 2, y + 1, y), half);
    __m256d xl, xs;
    CrossAvx(el, yc, xl);
    CrossAvx(es, yc, xs);
    const __m128i cl = el.upright ? uprightL : column(xl), cs = es.upright ? uprightS : column(xs);
    const __m128i a = _mm_max_epi32(_mm_min_epi32(cl, cs), zero),
                  b = _mm_min_epi32(_mm_max_epi32(cl, cs), right);
    int* o = out + static_cast<std::ptrdiff_t>(y - ya) * 2;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi32(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_unpackhi_epi32(a, b));
  }
  return y;
}
// Rows of an opaque shaded triangle, each pixel's four channels in one
// register: the same sums as ShadeRow's, stored straight into the frame.
TY_AVX void ShadeOpaqueRowsAvx(uint32_t* row, int pitch, const int* span, int y0, int y1,
                               const double f0[4], const double fx[4], const double fy[4]) {
  constexpr int kChunk = 256;
  const __m256d c0 = _mm256_loadu_pd(f0), cx = _mm256_loadu_pd(fx), cy = _mm256_loadu_pd(fy);
  const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd(),
                top = _mm256_set1_pd(255.0);
  for (int y = y0; y < y1; ++y, span += 2, row += pitch) {
    const int xa = span[0], xb = span[1];
    const __m256d py = _mm256_mul_pd(cy, _mm256_set1_pd(y + 0.5));
    for (int x = xa; x < xb; x += kChunk) {
      const int n = std::min(kChunk, xb - x);
      __m256d f = _mm256_add_pd(_mm256_add_pd(c0, _mm256_mul_pd(cx, _mm256_set1_pd(x + 0.5))), py);
      uint32_t* out = row + x;
      for (int i = 0; i < n; ++i) {
        __m128i argb = _mm256_cvttpd_epi32(
            _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(f, half), zero), top));
        argb = _mm_packus_epi16(_mm_packs_epi32(argb, argb), argb);
        out[i] = __builtin_bswap32(static_cast<uint32_t>(_mm_cvtsi128_si32(argb)));
        f = _mm256_add_pd(f, cx);
      }
    }
  }
}
const bool kHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
#endif

void Spans(int* out, int ya, int yb, Vec2 l0, Vec2 l2, Vec2 s0, Vec2 s1, int width) {
  int y = ya;
#if defined(TY_RASTER_AVX)
  if (kHasAvx && yb - ya >= 4) {
    y = SpansAvx(out, ya, yb, l0, l2, s0, s1, width);
    out += static_cast<std::ptrdiff_t>(y - ya) * 2;
    ya = y;
  }
#endif
#if defined(__SSE2__)
  struct Edge {
    __m128d ax, ay, dx, dy;
    bool upright;
  };
  auto edge = [](Vec2 a, Vec2 b) {
    const double dx = static_cast<double>(b.x) - a.x;
    return Edge{_mm_set1_pd(a.x), _mm_set1_pd(a.y), _mm_set1_pd(dx),
                _mm_set1_pd(static_cast<double>(b.y) - a.y), dx == 0};
  };
  const Edge el = edge(l0, l2), es = edge(s0, s1);
  auto cross = [](const Edge& e, __m128d yc) {
    if (e.upright) return e.ax;
    return _mm_add_pd(e.ax, _mm_mul_pd(e.dx, _mm_div_pd(_mm_sub_pd(yc, e.ay), e.dy)));
  };
  const __m128d lo = _mm_set1_pd(-1.0), hi = _mm_set1_pd(width + 1.0), half = _mm_set1_pd(0.5);
  // CeilInt on two lanes: the truncation, plus one where it fell short.
  auto ceil2 = [](__m128d v) {
    const __m128i t = _mm_cvttpd_epi32(v);
    const __m128d low = _mm_cmplt_pd(_mm_cvtepi32_pd(t), v);
    return _mm_sub_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(low), 0x08));
  };
  for (; y + 2 <= yb; y += 2) {
    const __m128d yc = _mm_add_pd(_mm_set_pd(y + 1, y), half);
    const __m128d xl = cross(el, yc), xs = cross(es, yc);
    const __m128d left = _mm_min_pd(_mm_max_pd(_mm_min_pd(xl, xs), lo), hi);
    const __m128d right = _mm_min_pd(_mm_max_pd(_mm_max_pd(xl, xs), lo), hi);
    alignas(16) int a[4], b[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), ceil2(_mm_sub_pd(left, half)));
    _mm_store_si128(reinterpret_cast<__m128i*>(b), ceil2(_mm_sub_pd(right, half)));
    int* o = out + static_cast<std::ptrdiff_t>(y - ya) * 2;
    o[0] = std::max(0, a[0]);
    o[1] = std::min(width, b[0]);
    o[2] = std::max(0, a[1]);
    o[3] = std::min(width, b[1]);
  }
#endif
  for (; y < yb; ++y) {
    const double yc = y + 0.5;
    const double xl = EdgeX(l0, l2, yc), xs = EdgeX(s0, s1, yc);
    int* o = out + static_cast<std::ptrdiff_t>(y - ya) * 2;
    Covered(std::min(xl, xs), std::max(xl, xs), width, o[0], o[1]);
  }
}

// x * y / 255 rounded and the blend of one pixel of a flat colour whose
// alpha-weighted part is sk (rb and g packed as BlendOne keeps them).
struct FlatBlend {
  uint32_t rb = 0, g = 0, inv = 0;
  explicit FlatBlend(uint32_t s) {
    const uint32_t a = s >> 24, k = a + (a >> 7);
    rb = (s & 0xff00ffu) * k;
    g = (s & 0x00ff00u) * k;
    inv = 256 - k;
  }
  uint32_t operator()(uint32_t d) const {
    return 0xff000000u | (((rb + (d & 0xff00ffu) * inv) >> 8) & 0xff00ffu) |
           (((g + (d & 0x00ff00u) * inv) >> 8) & 0x00ff00u);
  }
};

// One pixel of a colour plane at f (A, R, G, B, 0..255), as ShadeRow makes it.
#if defined(__SSE2__)
inline uint32_t ShadePixel(__m128d ar, __m128d gb) {
  const __m128d half = _mm_set1_pd(0.5), zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
  __m128i iar = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_add_pd(ar, half), zero), top));
  __m128i igb = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_add_pd(gb, half), zero), top));
  __m128i argb = _mm_unpacklo_epi64(iar, igb);
  argb = _mm_packus_epi16(_mm_packs_epi32(argb, argb), argb);
  return __builtin_bswap32(static_cast<uint32_t>(_mm_cvtsi128_si32(argb)));
}
#endif

// n texels of a colour plane walked from f (A, R, G, B, 0..255) by step per
// pixel. Both forms do the same double sums, so they give the same bytes.
void ShadeRow(uint32_t* texels, int n, double f[4], const double step[4]) {
#if defined(__SSE2__)
  __m128d ar = _mm_set_pd(f[1], f[0]), gb = _mm_set_pd(f[3], f[2]);
  const __m128d dar = _mm_set_pd(step[1], step[0]), dgb = _mm_set_pd(step[3], step[2]);
  for (int i = 0; i < n; ++i) {
    texels[i] = ShadePixel(ar, gb);
    ar = _mm_add_pd(ar, dar);
    gb = _mm_add_pd(gb, dgb);
  }
  _mm_storel_pd(&f[0], ar);
  _mm_storeh_pd(&f[1], ar);
  _mm_storel_pd(&f[2], gb);
  _mm_storeh_pd(&f[3], gb);
#else
  for (int i = 0; i < n; ++i) {
    uint32_t px = 0;
    for (int k = 0; k < 4; ++k) {
      auto byte = static_cast<uint32_t>(std::clamp(f[k] + 0.5, 0.0, 255.0));
      px |= byte << (24 - 8 * k);
      f[k] += step[k];
    }
    texels[i] = px;
  }
#endif
}

void FillTriangle(Pixels& dst, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
  for (const MeshVertex* p : {&a, &b, &c})
    if (!std::isfinite(p->pos.x) || !std::isfinite(p->pos.y)) return;
  const double det = (static_cast<double>(b.pos.x) - a.pos.x) * (c.pos.y - a.pos.y) -
                     (static_cast<double>(c.pos.x) - a.pos.x) * (b.pos.y - a.pos.y);
  if (std::fabs(det) < 1e-12) return;
  // Sorted top to bottom, so a shared edge is always walked from the same end
  // and both of its triangles see the same crossings.
  const MeshVertex* v[3] = {&a, &b, &c};
  std::sort(v, v + 3, [](const MeshVertex* p, const MeshVertex* q) {
    return p->pos.y < q->pos.y || (p->pos.y == q->pos.y && p->pos.x < q->pos.x);
  });
  const Vec2 p0 = v[0]->pos, p1 = v[1]->pos, p2 = v[2]->pos;
  const int y0 = std::max(0, static_cast<int>(std::ceil(std::max(-1.0f, p0.y) - 0.5)));
  const int y1 =
      std::min(dst.height, static_cast<int>(std::ceil(std::min(dst.height + 1.0f, p2.y) - 0.5)));
  if (y0 >= y1) return;

  // Colour channels (0..255) as planes over the frame.
  const bool flat = a.color == b.color && b.color == c.color;
  // With every corner opaque the alpha plane is 255 throughout, and an
  // opaque pixel blends to itself: such pixels are simply stored.
  const bool opaque = ((a.color & b.color & c.color) >> 24) == 0xff;
  double f0[4], fx[4], fy[4];
  if (!flat) {
    auto channel = [](uint32_t col, int k) {
      return static_cast<double>((col >> (24 - 8 * k)) & 0xff);
    };
    for (int k = 0; k < 4; ++k) {
      double ca = channel(a.color, k), cb = channel(b.color, k), cc = channel(c.color, k);
      fx[k] = ((cb - ca) * (c.pos.y - a.pos.y) - (cc - ca) * (b.pos.y - a.pos.y)) / det;
      fy[k] = ((cc - ca) * (b.pos.x - a.pos.x) - (cb - ca) * (c.pos.x - a.pos.x)) / det;
      f0[k] = ca - fx[k] * a.pos.x - fy[k] * a.pos.y;
    }
  }

  // Every row's span first, where the divisions of neighbouring rows
  // overlap; most rows of a terrain's slivers cover a pixel or two, so this
  // is most of the work.
  static std::vector<int> spans;  // scratch; drawing is single-threaded
  spans.resize(static_cast<size_t>(y1 - y0) * 2);
  // The first row whose centre is not above p1.
  const int ySplit = static_cast<int>(std::clamp(std::ceil(static_cast<double>(p1.y) - 0.5),
                                                 static_cast<double>(y0), static_cast<double>(y1)));
  Spans(spans.data(), y0, ySplit, p0, p2, p0, p1, dst.width);
  Spans(spans.data() + static_cast<std::ptrdiff_t>(ySplit - y0) * 2, ySplit, y1, p0, p2, p1, p2,
        dst.width);

  constexpr int kChunk = 256;
  const int* span = spans.data();
  uint32_t* row = dst.data + static_cast<std::ptrdiff_t>(y0) * dst.pitch;
  if (flat) {
    const uint32_t color = a.color;
    const FlatBlend blend(color);
    for (int y = y0; y < y1; ++y, span += 2, row += dst.pitch) {
      if (opaque) {
        for (int x = span[0]; x < span[1]; ++x) row[x] = color;
      } else if ((color >> 24) != 0) {
        for (int x = span[0]; x < span[1]; ++x) row[x] = blend(row[x]);
      }
    }
    return;
  }
#if defined(TY_RASTER_AVX)
  if (opaque && kHasAvx) {
    ShadeOpaqueRowsAvx(row, dst.pitch, span, y0, y1, f0, fx, fy);
    return;
  }
#endif
  uint32_t texels[kChunk];
  for (int y = y0; y < y1; ++y, span += 2, row += dst.pitch) {
    const int xa = span[0], xb = span[1];
    if (xa >= xb) continue;
    const double yc = y + 0.5;
    for (int x = xa; x < xb; x += kChunk) {
      const int n = std::min(kChunk, xb - x);
#if defined(__SSE2__)
      if (opaque) {
        // The same sums as ShadeRow's, written straight into the frame.
        const __m128d px = _mm_set1_pd(x + 0.5), py = _mm_set1_pd(yc);
        __m128d ar = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(f0), _mm_mul_pd(_mm_loadu_pd(fx), px)),
                                _mm_mul_pd(_mm_loadu_pd(fy), py));
        __m128d gb =
            _mm_add_pd(_mm_add_pd(_mm_loadu_pd(f0 + 2), _mm_mul_pd(_mm_loadu_pd(fx + 2), px)),
                       _mm_mul_pd(_mm_loadu_pd(fy + 2), py));
        const __m128d dar = _mm_loadu_pd(fx), dgb = _mm_loadu_pd(fx + 2);
        uint32_t* out = row + x;
        for (int i = 0; i < n; ++i) {
          out[i] = ShadePixel(ar, gb);
          ar = _mm_add_pd(ar, dar);
          gb = _mm_add_pd(gb, dgb);
        }
        continue;
      }
#endif
      double f[4];
      for (int k = 0; k < 4; ++k) f[k] = f0[k] + fx[k] * (x + 0.5) + fy[k] * yc;
      ShadeRow(texels, n, f, fx);
      BlendRow(row + x, texels, n, 0xffffffffu);
    }
  }
}

}  // namespace

namespace {

// v / 255, truncated, as SDL's general blitters divide.
inline uint32_t Div255(uint32_t v) {
  return v / 255;
}

// SDL's general blend of one texel over a pixel, tint first (its
// generated blitters' arithmetic).
inline uint32_t BlendTinted(uint32_t d, uint32_t s, uint32_t mod) {
  uint32_t sa = Div255((s >> 24) * (mod >> 24));
  if (sa == 0) return d;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t sc = Div255(((s >> shift) & 0xff) * ((mod >> shift) & 0xff));
    if (sa < 255) sc = Div255(sc * sa);
    out |= ((sc + Div255((255 - sa) * ((d >> shift) & 0xff))) & 0xff) << shift;
  }
  return out | ((sa + Div255((255 - sa) * (d >> 24))) & 0xff) << 24;
}

// SDL's blend of an untinted texel at its own size (its pixel-alpha
// blitter's arithmetic: each part shifted down on its own; the alpha
// channel weighs the source as 255).
inline uint32_t BlendPlain(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const uint32_t inv = 255 - a;
  uint32_t out = ((255 * a) >> 8) + (((d >> 24) * inv) >> 8);
  out <<= 24;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((((s >> shift) & 0xff) * a) >> 8) + ((((d >> shift) & 0xff) * inv) >> 8)) << shift;
  return out;
}

// An untinted row at its own size: runs of opaque or clear texels (most of
// a picture) are copied or skipped four at a time.
void PlainRow(uint32_t* out, const uint32_t* in, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i alphas = _mm_and_si128(s, opaque);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) continue;
    for (int k = i; k < i + 4; ++k) out[k] = BlendPlain(out[k], in[k]);
  }
#endif
  for (; i < count; ++i) out[i] = BlendPlain(out[i], in[i]);
}

}  // namespace

bool BlendCopy(Pixels& dst, const ConstPixels& src, int x, int y, int w, int h, uint32_t mod) {
  if (!dst.data || !src.data || src.width <= 0 || src.height <= 0 || w <= 0 || h <= 0) return false;
  if (w == src.width && h == src.height) {
    const int x0 = std::max(0, x), x1 = std::min(dst.width, x + w);
    const int y0 = std::max(0, y), y1 = std::min(dst.height, y + h);
    for (int row = y0; row < y1; ++row) {
      uint32_t* out = dst.data + static_cast<std::ptrdiff_t>(row) * dst.pitch + x0;
      const uint32_t* in = src.data + static_cast<std::ptrdiff_t>(row - y) * src.pitch + (x0 - x);
      if (mod == 0xffffffffu)
        PlainRow(out, in, x1 - x0);
      else
        for (int i = 0; i < x1 - x0; ++i) out[i] = BlendTinted(out[i], in[i], mod);
    }
    return true;
  }
  if (x < 0 || y < 0 || x + w > dst.width || y + h > dst.height) return false;
  // Nearest texels stepped in 16.16 from half a step in, as SDL steps them.
  const int64_t incX = (int64_t{src.width} << 16) / w, incY = (int64_t{src.height} << 16) / h;
  static std::vector<int> columns;  // scratch; drawing is single-threaded
  columns.resize(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i)
    columns[static_cast<size_t>(i)] = static_cast<int>((incX / 2 + i * incX) >> 16);
  for (int j = 0; j < h; ++j) {
    const uint32_t* in =
        src.data + static_cast<std::ptrdiff_t>((incY / 2 + j * incY) >> 16) * src.pitch;
    uint32_t* out = dst.data + static_cast<std::ptrdiff_t>(y + j) * dst.pitch + x;
    if (mod == 0xffffffffu) {
      for (int i = 0; i < w; ++i) {
        // An opaque texel is copied and a clear one leaves the pixel, as the
        // general blend would.
        const uint32_t s = in[columns[static_cast<size_t>(i)]], a = s >> 24;
        if (a == 255)
          out[i] = s;
        else if (a != 0)
          out[i] = BlendTinted(out[i], s, mod);
      }
    } else {
      for (int i = 0; i < w; ++i)
        out[i] = BlendTinted(out[i], in[columns[static_cast<size_t>(i)]], mod);
    }
  }
  return true;
}

void FillTriangles(Pixels& dst, const MeshVertex* vertices, int vertexCount, const int* indices,
                   int indexCount) {
  if (!dst.data || !vertices || !indices) return;
  for (int i = 0; i + 2 < indexCount; i += 3) {
    const int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
    if (std::min({ia, ib, ic}) < 0 || std::max({ia, ib, ic}) >= vertexCount) continue;
    FillTriangle(dst, vertices[ia], vertices[ib], vertices[ic]);
  }
}

}  // namespace ty::raster
