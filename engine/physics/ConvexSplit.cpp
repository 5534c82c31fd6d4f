/*
 * Turns an outline into convex counter-clockwise pieces: it drops duplicate and collinear corners,
 * rejects crossing or flat outlines, and fixes the winding. An outline that is already convex and
 * small enough is returned whole. Otherwise ears are clipped into triangles, which are then merged
 * across shared edges. The work after cleaning is done on indices into one point list, so shared
 * edges match exactly, and pieces is filled only on success.
 */
#include "engine/physics/ConvexSplit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ty {

namespace {

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a.
// (0,0), (1,0), (0,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int Orientation(Vec2 a, Vec2 b, Vec2 c) {
  float v = Cross(a, b, c);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Only a bounding box test, so it means "on the segment" just for a p already known to be
// collinear with a and b.
bool OnSegment(Vec2 a, Vec2 b, Vec2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Touching counts: an outline whose corner lies on another edge is not simple.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
  int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && OnSegment(a, b, c)) return true;
  if (o2 == 0 && OnSegment(a, b, d)) return true;
  if (o3 == 0 && OnSegment(c, d, a)) return true;
  if (o4 == 0 && OnSegment(c, d, b)) return true;
  return false;
}

// Needs a, b, c counter-clockwise. Points on the border count as inside, so a corner touching an
// ear's cut blocks that ear.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool IsConvex(const std::vector<Vec2>& pts, const std::vector<int>& poly, float eps) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = pts[static_cast<size_t>(poly[(i + n - 1) % n])];
    Vec2 b = pts[static_cast<size_t>(poly[i])];
    Vec2 c = pts[static_cast<size_t>(poly[(i + 1) % n])];
    if (Cross(a, b, c) < -eps) return false;
  }
  return true;
}

// Smallest interior angle's sine-like quality; bigger means a fatter triangle.
float EarQuality(Vec2 a, Vec2 b, Vec2 c) {
  // Area over squared length does not depend on scale: (0,0), (1,0), (0,1) gives 1/2, the sliver
  // (0,0), (10,0), (5,1) only 10/100.
  float la = (b - c).SqrLength(), lb = (a - c).SqrLength(), lc = (a - b).SqrLength();
  float longest = std::max({la, lb, lc});
  return longest > 0 ? std::fabs(Cross(a, b, c)) / longest : 0;
}

}  // namespace

float SignedArea2(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

bool SplitIntoConvex(const std::vector<Vec2>& outline, int maxVertices,
                     std::vector<std::vector<Vec2>>& pieces, std::string& error) {
  pieces.clear();
  maxVertices = std::max(3, maxVertices);
  if (outline.size() < 3) {
    error = "needs at least 3 points, has " + std::to_string(outline.size());
    return false;
  }
  Vec2 lo = outline[0], hi = outline[0];
  for (Vec2 p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      error = "has a point that is not a number";
      return false;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Tolerances follow the outline's extent: a diagonal of 100 gives an eps of 0.0001. The floor
  // keeps eps above zero when all points coincide.
  const float size = std::max((hi - lo).Length(), 1e-6f);
  const float eps = size * 1e-6f;

  std::vector<Vec2> pts;
  for (Vec2 p : outline)
    if (pts.empty() || Vec2::Distance(p, pts.back()) > eps) pts.push_back(p);
  while (pts.size() > 1 && Vec2::Distance(pts.front(), pts.back()) <= eps) pts.pop_back();
  // Corners on the line through their neighbours add nothing (and spikes that
  // double back on themselves have no area).
  for (bool changed = true; changed && pts.size() >= 3;) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      const size_t n = pts.size();
      Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      float base = (c - a).Length();
      // Cross over base is b's distance from the line through its neighbours. Testing base first
      // catches spikes and avoids dividing by zero.
      bool degenerate = base <= eps || std::fabs(Cross(a, b, c)) / base <= eps;
      if (degenerate) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
        // The erase gave two corners new neighbours, so the scan starts over.
        break;
      }
    }
  }
  const size_t n = pts.size();
  if (n < 3) {
    error = "has fewer than 3 distinct corners";
    return false;
  }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
      if (SegmentsMeet(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n])) {
        error = "has edges that cross each other";
        return false;
      }
    }
  float area2 = SignedArea2(pts);
  if (std::fabs(area2) <= size * size * 1e-9f) {
    error = "has no area";
    return false;
  }
  // The ear test, InTriangle and IsConvex all rely on counter-clockwise order.
  if (area2 < 0) std::reverse(pts.begin(), pts.end());

  std::vector<int> all(n);
  for (size_t i = 0; i < n; ++i) all[i] = static_cast<int>(i);
  const float convexEps = size * size * 1e-7f;
  if (static_cast<int>(n) <= maxVertices && IsConvex(pts, all, convexEps)) {
    pieces.push_back(pts);
    return true;
  }

  // Ear clipping, taking the fattest ear each time so that the pieces stay
  // well shaped, then merging neighbours while they stay convex.
  std::vector<std::vector<int>> polys;
  std::vector<int> ring = all;
  // Each round cuts one corner off as a triangle and the last ring is a triangle too, so 6 corners
  // give 4 triangles.
  while (ring.size() > 3) {
    const size_t m = ring.size();
    long best = -1;
    float bestQuality = -1;
    for (size_t k = 0; k < m; ++k) {
      int i0 = ring[(k + m - 1) % m], i1 = ring[k], i2 = ring[(k + 1) % m];
      Vec2 a = pts[static_cast<size_t>(i0)], b = pts[static_cast<size_t>(i1)],
           c = pts[static_cast<size_t>(i2)];
      // A reflex or flat corner cannot be an ear.
      if (Cross(a, b, c) <= 0) continue;
      bool blocked = false;
      for (int j : ring) {
        if (j == i0 || j == i1 || j == i2) continue;
        if (InTriangle(pts[static_cast<size_t>(j)], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      float q = EarQuality(a, b, c);
      if (q > bestQuality) {
        bestQuality = q;
        best = static_cast<long>(k);
      }
    }
    if (best < 0) {
      error = "could not be split into convex pieces";
      return false;
    }
    const size_t k = static_cast<size_t>(best);
    polys.push_back({ring[(k + m - 1) % m], ring[k], ring[(k + 1) % m]});
    ring.erase(ring.begin() + best);
  }
  polys.push_back(ring);

  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < polys.size() && !merged; ++a)
      for (size_t b = a + 1; b < polys.size() && !merged; ++b) {
        const auto& pa = polys[a];
        const auto& pb = polys[b];
        // The two ends of the shared edge are counted in both pieces: two triangles join into 3 +
        // 3 - 2 = 4 corners.
        if (pa.size() + pb.size() - 2 > static_cast<size_t>(maxVertices)) continue;
        for (size_t ia = 0; ia < pa.size() && !merged; ++ia) {
          int u = pa[ia], v = pa[(ia + 1) % pa.size()];
          for (size_t ib = 0; ib < pb.size(); ++ib) {
            // Both pieces wind the same way, so an edge u to v in one runs v to u in the other.
            if (pb[ib] != v || pb[(ib + 1) % pb.size()] != u) continue;
            // a from v round to u, then b's corners strictly between u and v.
            std::vector<int> joined;
            // With a = {0,1,2}, b = {2,1,3} and the shared edge 1-2, this yields 2, 0, 1 and the
            // next line adds 3.
            for (size_t s = 0; s < pa.size(); ++s) joined.push_back(pa[(ia + 1 + s) % pa.size()]);
            for (size_t s = 2; s < pb.size(); ++s) joined.push_back(pb[(ib + s) % pb.size()]);
            if (IsConvex(pts, joined, convexEps)) {
              polys[a] = std::move(joined);
              polys.erase(polys.begin() + static_cast<long>(b));
              // Ends all the loops, as the erase shifted the list; the outer loop then scans again
              // until no pair can merge.
              merged = true;
            }
            break;
          }
        }
      }
  }

  for (const auto& poly : polys) {
    std::vector<Vec2> piece;
    for (int i : poly) piece.push_back(pts[static_cast<size_t>(i)]);
    pieces.push_back(std::move(piece));
  }
  return true;
}

}  // namespace ty
