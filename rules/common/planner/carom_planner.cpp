/*
 * Searches for a carom stroke: a cue ball that meets one ball and then leaves toward the other,
 * directly or by way of cushions. PlanCaromShot sets up a Planner with the cue ball's position and
 * the four cushion lines, seeds the generator and runs the shot families in a fixed order. Each
 * family sweeps directions, works out contact and leaving direction, and passes a cost to Offer,
 * which holds the running best they share. The winning direction then gets a random aim error. The
 * order of the families matters, because the power draws come from one sequence and a tie keeps
 * the earlier candidate.
 */
#include "rules/common/planner/carom_planner.h"

#include <cmath>

#include "rules/common/generator.h"
#include "rules/common/planner/plan_vec.h"
#include "rules/common/planner/planner_random.h"
#include "rules/common/planner/records_view.h"

namespace rules {

namespace {

constexpr float kContactSq = 3364.0f;  // (2 r)^2 with r = 29
constexpr float kContact = 58.0f;
// Taken off the squared speed for each millimetre rolled: a stroke of 3000 starts with 9000000 and
// is spent after about 865 mm.
constexpr float kSpeedLossPerMm = 10399.0f;
constexpr float kCushionSpeedKept = 0.9f;
// Compared with the summed x and z differences of two unit vectors, so it allows roughly 0.4 to
// 0.57 degrees, depending on the direction.
constexpr float kHitTolerance = 0.01f;

struct Cone {
  PlanVec e1;
  PlanVec e2;
};

struct Planner {
  const RuleBallRecord* balls;
  int cueBall = 0;
  PlanVec c;
  // Entries 0 and 1 are x positions, 2 and 3 are z positions; every `k < 2` test below depends on
  // this order.
  float lines[4] = {};
  // High enough that a candidate missing the second ball, at about 9 to 11, is still accepted when
  // no hit turns up.
  float bestCost = 100.0f;
  PlanVec bestDir{0.0f, 0.0f, 1.0f};
  float bestPower = 3000.0f;

  PlanVec Pos(int i) const { return BallPosition(balls[i]); }

  void Offer(float cost, PlanVec dir, float power) {
    if (std::isfinite(cost) && cost < bestCost && IsFinite(dir) && std::isfinite(power)) {
      bestCost = cost;
      bestDir = dir;
      bestPower = power;
    }
  }

  // The two grazing directions toward b; none when the balls touch.
  static bool MakeCone(PlanVec from, PlanVec b, Cone& cone) {
    const float dx = b.x - from.x;
    const float dz = b.z - from.z;
    const float d2 = dx * dx + dz * dz;
    if (!(d2 > kContactSq) || !std::isfinite(d2)) {
      return false;
    }
    const float d = std::sqrt(d2);
    const float ux = dx / d;
    const float uz = dz / d;
    // The half angle A of the cone has sine 58 / d, and turning the unit direction by +A and -A
    // gives the two edges. At d = 116 the sine is 0.5, so the edges lie 30 degrees to either side.
    const float cosA = std::sqrt(d2 - kContactSq) / d;
    const float sinA = kContact / d;
    cone.e1 = PlanVec{ux * cosA - uz * sinA, 0.0f, uz * cosA + ux * sinA};
    cone.e2 = PlanVec{ux * cosA + uz * sinA, 0.0f, uz * cosA - ux * sinA};
    return true;
  }

  // The result is not normalised: it is shorter than one between the edges, and at t = 0.5 its
  // length is the cosine of the half angle.
  static PlanVec Blend(const Cone& cone, float t) { return Add(Scale(t, cone.e1), Scale(1.0f - t, cone.e2)); }

  // Where a ball from s along w first touches the ball at b; false when it
  // never does (or w is zero).
  static bool FirstContact(PlanVec s, PlanVec w, PlanVec b, PlanVec& contact) {
    const float a = w.x * w.x + w.z * w.z;
    const float sx = s.x - b.x;
    const float sz = s.z - b.z;
    const float beta = 2.0f * (sx * w.x + sz * w.z);
    const float gamma = sx * sx + sz * sz - kContactSq;
    // Solves |s + k w - b| = 58 for k. The smaller root is the first touch; a path that only
    // grazes has a zero discriminant and counts as a miss. The negated comparisons also turn NaN
    // away.
    const float disc = beta * beta - 4.0f * a * gamma;
    if (!(disc > 0.0f) || !(a > 0.0f)) {
      return false;
    }
    const float k = (-beta - std::sqrt(disc)) / (2.0f * a);
    contact = Add(s, Scale(k, w));
    return IsFinite(contact);
  }

  // Direction the cue ball leaves the object ball at b after meeting it at
  // `contact` with velocity v.
  static PlanVec LeaveDirection(PlanVec v, PlanVec contact, PlanVec b) {
    const PlanVec n = Unit(Sub(contact, b));
    // Two unit masses, restitution 0.9; the lever arms lie on the line of
    // centres, so the rotational terms of the impulse vanish.
    const float j = -1.9f * Dot3(v, n) / (Dot3(n, n) + 1.0f);
    // With j = -0.95 (v.n) the ball keeps 5 percent of its speed along the line of centres and all
    // of its speed across it. Head on at 1000 it would go on at 50.
    return Unit(Add(v, Scale(j, n)));
  }

  static bool Hits(PlanVec o, PlanVec q) {
    return std::fabs(o.x - q.x) + std::fabs(o.z - q.z) <= kHitTolerance;
  }

  PlanVec Mirror(PlanVec p, int k) const {
    if (k < 2) {
      p.x = 2.0f * lines[k] - p.x;
    } else {
      p.z = 2.0f * lines[k] - p.z;
    }
    return p;
  }

  void DirectFamily(int first);
  void CushionFirstFamily();
  void BallFirstFamilies(int first, bool twoCushions);
};

template <typename F>
void SweepFractions(F&& each) {
  // About 197 fractions. The ends 0 and 1 are left out because there the ball would only graze.
  for (float t = 0.01f; t <= 0.99f; t += 0.005f) {
    each(t);
  }
}

void Planner::DirectFamily(int first) {
  for (int i = first; i <= 2; ++i) {
    if (i == cueBall) {
      continue;
    }
    for (int j = 0; j <= 2; ++j) {
      if (j == i || j == cueBall) {
        continue;
      }
      Cone cone;
      if (!MakeCone(c, Pos(i), cone)) {
        continue;
      }
      SweepFractions([&](float t) {
        // Drawn before the contact test, so each fraction uses one draw whether or not it yields a
        // candidate. Power runs from 3000 to 5000.
        const float power = 3000.0f + static_cast<float>(DrawRandom()) * 2000.0f / 32767.0f;
        const PlanVec w = Blend(cone, t);
        PlanVec contact;
        if (!FirstContact(c, w, Pos(i), contact)) {
          return;
        }
        const float left = power * power - kSpeedLossPerMm * DistXZ(contact, c);
        if (!(left > 0.0f)) {
          return;
        }
        const PlanVec v = Scale(std::sqrt(left), w);
        const PlanVec o = LeaveDirection(v, contact, Pos(i));
        const PlanVec q = Unit(Sub(Pos(j), contact));
        // A hit with w.q = 0.8 costs -0.8 and a miss with the same value 9.2, so hits win over
        // misses, and among hits the one that carries on straightest wins.
        const float base = Hits(o, q) ? 0.0f : 10.0f;
        Offer(base - DotXZ(w, q), w, power);
      });
    }
  }
}

void Planner::CushionFirstFamily() {
  for (int i = 0; i <= 2; ++i) {
    if (i == cueBall) {
      continue;
    }
    for (int j = 0; j <= 2; ++j) {
      if (j == i || j == cueBall) {
        continue;
      }
      for (int k = 0; k < 4; ++k) {
        Cone cone;
        // Aiming at the mirror image of ball i across cushion k makes the path, once reflected at
        // the cushion, run to the real ball.
        if (!MakeCone(c, Mirror(Pos(i), k), cone)) {
          continue;
        }
        SweepFractions([&](float t) {
          const PlanVec d = Unit(Blend(cone, t));
          PlanVec p;
          if (k < 2) {
            if (d.x == 0.0f) {
              return;
            }
            // Where the ray crosses the cushion line. From (0, 0) along (0.6, 0.8) toward x = 600
            // it gives z = 800. A ray parallel to the cushion has no crossing and was dropped
            // above.
            p = PlanVec{lines[k], 29.0f, c.z + (lines[k] - c.x) * d.z / d.x};
          } else {
            if (d.z == 0.0f) {
              return;
            }
            p = PlanVec{c.x + (lines[k] - c.z) * d.x / d.z, 29.0f, lines[k]};
          }
          PlanVec reflected = d;
          if (k < 2) {
            reflected.x = -reflected.x;
          } else {
            reflected.z = -reflected.z;
          }
          PlanVec contact;
          if (!FirstContact(p, reflected, Pos(i), contact)) {
            return;
          }
          // This family makes no draws: 49000000 is 7000 squared, a fixed starting speed that
          // lasts about 4712 mm.
          const float atCushion = 49000000.0f - kSpeedLossPerMm * DistXZ(p, c);
          if (!(atCushion > 0.0f)) {
            return;
          }
          const float speed = kCushionSpeedKept * std::sqrt(atCushion);
          const float atBall = speed * speed - kSpeedLossPerMm * DistXZ(contact, p);
          if (!(atBall > 0.0f)) {
            return;
          }
          const PlanVec v = Scale(std::sqrt(atBall), reflected);
          const PlanVec o = LeaveDirection(v, contact, Pos(i));
          PlanVec toJ = Sub(Pos(j), contact);
          // The contact inherits its height from the cushion point's fixed 29, so height is
          // removed before comparing directions in the plane.
          toJ.y = 0.0f;
          const PlanVec q = Unit(toJ);
          const float base = Hits(o, q) ? 0.2f : 10.0f;
          Offer(base - DotXZ(d, q), d, speed);
        });
      }
    }
  }
}

void Planner::BallFirstFamilies(int first, bool twoCushions) {
  const float hitValue = twoCushions ? 0.3f : 0.2f;
  for (int i = first; i <= 2; ++i) {
    if (i == cueBall) {
      continue;
    }
    for (int j = 0; j <= 2; ++j) {
      if (j == i || j == cueBall) {
        continue;
      }
      // One power for each pair of balls, from 5000 to 7000. It is drawn before the cone test, so
      // a touching ball still uses up its draw.
      const float power = 5000.0f + static_cast<float>(DrawRandom()) * 2000.0f / 32767.0f;
      Cone cone;
      if (!MakeCone(c, Pos(i), cone)) {
        continue;
      }
      const PlanVec bj = Pos(j);
      SweepFractions([&](float t) {
        const PlanVec w = Blend(cone, t);
        PlanVec contact;
        if (!FirstContact(c, w, Pos(i), contact)) {
          return;
        }
        const float left = power * power - kSpeedLossPerMm * DistXZ(contact, c);
        if (!(left > 0.0f)) {
          return;
        }
        const PlanVec o = LeaveDirection(Scale(std::sqrt(left), w), contact, Pos(i));
        auto score = [&](PlanVec bank) {
          if (!IsFinite(bank)) {
            return;
          }
          const PlanVec q = Unit(Sub(bank, contact));
          const float base = Hits(o, q) ? hitValue : 10.0f;
          Offer(base - DotXZ(w, q), w, power);
        };
        if (!twoCushions) {
          for (int k = 0; k < 4; ++k) {
            // The line from the mirrored contact to ball j crosses the cushion at the bank point.
            // With contact (100, 0), ball j at (100, 400) and the cushion at x = 600, the image is
            // at x = 1100 and the bank at z = 200.
            const PlanVec cm = Mirror(contact, k);
            if (k < 2) {
              const float den = bj.x - cm.x;
              if (den != 0.0f) {
                score(PlanVec{lines[k], 0.0f, contact.z + (lines[k] - cm.x) * (bj.z - contact.z) / den});
              }
            } else {
              const float den = bj.z - cm.z;
              if (den != 0.0f) {
                score(PlanVec{contact.x + (lines[k] - cm.z) * (bj.x - contact.x) / den, 0.0f, lines[k]});
              }
            }
          }
          return;
        }
        for (int k1 = 0; k1 < 4; ++k1) {
          const PlanVec c1 = Mirror(contact, k1);
          for (int k2 = 0; k2 < 4; ++k2) {
            if (k2 == k1) {
              continue;
            }
            // Mirroring the contact in the first cushion and ball j in the second makes the middle
            // leg one straight line; where it crosses the first cushion is the point to aim for.
            // Contact (0, 0), ball (0, 600) and cushions x = 600, z = 1200 give (600, 900).
            const PlanVec j2 = Mirror(bj, k2);
            if (k1 < 2) {
              const float den = c1.x - j2.x;
              if (den != 0.0f) {
                score(PlanVec{lines[k1], 0.0f, j2.z + (lines[k1] - j2.x) * (c1.z - j2.z) / den});
              }
            } else {
              const float den = c1.z - j2.z;
              if (den != 0.0f) {
                score(PlanVec{j2.x + (lines[k1] - j2.z) * (c1.x - j2.x) / den, 0.0f, lines[k1]});
              }
            }
          }
        }
      });
    }
  }
}

}  // namespace

Vec3 PlanCaromShot(const CaromPlannerConfig& config, const TableGeometry& table, const RuleBallRecord* balls,
                   int shotCount, int cueBall, const MatchState& match, int32_t random) {
  Planner p;
  p.balls = balls;
  // An index the table cannot hold plays ball 0 rather than reading past the three balls.
  p.cueBall = cueBall >= 0 && cueBall <= 2 ? cueBall : 0;
  p.c = BallPosition(balls[p.cueBall]);
  // Lines for the ball's centre, one radius inside the cushions.
  p.lines[0] = table.HalfWidth - 29.0f;
  p.lines[1] = -(table.HalfWidth - 29.0f);
  p.lines[2] = table.HalfLength - 29.0f;
  p.lines[3] = -(table.HalfLength - 29.0f);
  // On the opening shot the families that take `first` try only ball 2 as the first ball.
  const int first = shotCount == 0 ? 2 : 1;

  SeedRandom(static_cast<uint32_t>(random));
  if (config.directFamily) {
    p.DirectFamily(first);
  }
  p.CushionFirstFamily();
  p.BallFirstFamilies(first, false);
  p.BallFirstFamilies(first, true);

  PlanVec dir = p.bestDir;
  dir.y = 0.0f;
  dir = Unit(dir);
  if (dir.x == 0.0f && dir.z == 0.0f) {
    dir = PlanVec{0.0f, 0.0f, 1.0f};
  }
  // Seeding again makes the aim error depend on `random` alone, not on how many draws the search
  // used.
  SeedRandom(static_cast<uint32_t>(random));
  const float x = DrawNormalish(true);
  float degrees = 0.0f;
  if (match.Shooter == -1) {
    degrees = x * 0.3f;
  } else if (match.Shooter == -2) {
    degrees = x * 0.15f;
  } else if (match.Shooter == -3) {
    degrees = x * 0.05f;
  }
  const float theta = degrees * kDegreeToRadian;
  Vec3 out{dir.x * std::cos(theta) - dir.z * std::sin(theta), p.bestPower,
           dir.z * std::cos(theta) + dir.x * std::sin(theta)};
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
    out = Vec3{0.0f, 3000.0f, 1.0f};
  }
  return out;
}

}  // namespace rules
