/*
 * Chooses the computer's stroke in the pocket games by pricing geometric candidates and keeping
 * the cheapest. PlanPocketShot calls RunSearch, which builds the pocket mouths, chooses the object
 * balls and then runs the passes for direct shots, kicks, banks and combinations. The passes share
 * one Search object, so a cheap shot found early lets later candidates be dropped before their
 * path tests. If nothing was found, a plain contact shot is tried. PlanPocketShot finally replaces
 * the result on a break and turns the direction by a random aim error. The search may write the
 * called ball and pocket into the match while it runs.
 */
#include "rules/common/planner/pocket_planner.h"

#include <algorithm>
#include <cmath>

#include "rules/common/generator.h"
#include "rules/common/planner/planner_random.h"
#include "rules/common/planner/records_view.h"

namespace rules {

namespace {

constexpr float kDiagonal = 0.70710678f;
constexpr float kPenalty = 100.0f;
constexpr float kPocketNear = 400.0f;
constexpr float kMaxDirectPower = 20000.0f;  // mm/s, over three times the hardest cue stroke
constexpr float kJawGrace = 0.5f;
constexpr float kJawLeaving = 0.8f;  // cosine from straight away off a jaw point the ball touches  // mm a path may pass inside a ball's reach of a jaw point
// Costs of the last-resort contact shot: above every searched candidate,
// below the start cost, so it is played only when nothing else can be.
constexpr float kContactBase = 900.0f;
constexpr float kContactBlocked = 50.0f;
constexpr float kContactNotOn = 20.0f;
constexpr int kContactAngles = 48;  // ghosts tried around each ball

// The part of a pocket opening open to a ball's centre: p1 and p2 are its ends, m its middle. The
// passes aim at m and use p1 and p2 to measure the margin for error.
struct Mouth {
  PlanVec p1;
  PlanVec p2;
  PlanVec m;
};

// Everything one search needs, on the stack.
struct Search {
  // The config, table, balls and match are borrowed and must outlive the search. Of these only the
  // match is written, by ChooseObjects and Offer.
  const PocketPlannerConfig& cfg;
  const TableGeometry& table;
  const RuleBallRecord* balls;
  MatchState& match;
  int shooter = 0;
  int element = 0;
  int ballOn = -1;  // Rotation only
  int cue = 0;      // the striking ball q
  PlanVec c;        // its position
  Mouth mouths[6];
  PlanVec axes[6];
  // Holds ball numbers, of which the first objectCount are valid. ChooseObjects fills it, except
  // for AnyBall, where RunSearch refills it for each striking ball.
  int objects[22] = {};
  int objectCount = 0;
  // Cleared only in snooker, when the ball on is not a red.
  bool combinations = true;
  PocketSearchResult best;

  Search(const PocketPlannerConfig& config, const TableGeometry& t, const RuleBallRecord* b, MatchState& m)
      : cfg(config), table(t), balls(b), match(m) {}

  // With cfg.flat the height is dropped, so unit vectors have their full length in the table
  // plane. Ghost positions are also made here and then have y = 0.
  PlanVec Diff(PlanVec a, PlanVec b) const {
    PlanVec d = Sub(a, b);
    if (cfg.flat) {
      d.y = 0.0f;
    }
    return d;
  }
  PlanVec Scaled(float s, PlanVec a) const {
    PlanVec v = Scale(s, a);
    if (cfg.flat) {
      v.y = 0.0f;
    }
    return v;
  }
  PlanVec Toward(PlanVec to, PlanVec from) const { return Unit(Diff(to, from)); }
  // The centre a striking ball must have at contact to send `ball` toward `target`: one contact
  // distance behind it. With a contact of 58, a ball at x = 0 and a target along +x, the ghost is
  // at x = -58.
  PlanVec Ghost(PlanVec ball, PlanVec target) const {
    return Diff(ball, Scaled(cfg.contact, Toward(target, ball)));
  }
  PlanVec Pos(int i) const { return BallPosition(balls[i]); }
  bool Blocked(PlanVec start, PlanVec dir, int skipA, int skipB) const {
    return IsPathBlocked(cfg.path, balls, start, dir, skipA, skipB);
  }
  bool Rail(PlanVec a, PlanVec b) const {
    return cfg.path.hasRail && CrossesRail(a, b, table, cfg.path.railInset);
  }

  float EntryAngle(int k, PlanVec v) const {
    // The axis points out through the pocket, so e is the cosine of the angle at which the ball
    // enters. The two charges add up: beyond about 40 degrees costs 15, beyond about 72 degrees
    // 165 in all.
    const float e = DotXZ(v, axes[k]);
    float cost = 0.0f;
    if (e < 0.76f) {
      cost += 15.0f;
    }
    if (e < 0.3f) {
      cost += 150.0f;
    }
    return cost;
  }

  float Proximity(PlanVec r, float factor) const {
    float cost = 0.0f;
    // The factor scales the squared radius, so a factor of 4 doubles the distance at which a
    // pocket counts as near.
    const float reach = factor * table.CaptureRadius * table.CaptureRadius;
    for (int j = 0; j < 6; ++j) {
      const float dx = r.x - table.PocketX[j];
      const float dz = r.z - table.PocketZ[j];
      if (dx * dx + dz * dz < reach) {
        cost += kPocketNear;
      }
    }
    // The comparison is strict because the passes put their cushion point exactly on one of these
    // lines; for such a point only the other coordinate can fail.
    if (std::fabs(r.x) > table.CornerJawSideX - cfg.radius ||
        std::fabs(r.z) > table.HalfLength - cfg.radius) {
      cost += kPocketNear;
    }
    return cost;
  }

  bool InPlay(int i) const { return balls[i].InPlay != 0; }

  // The striking ball's radius: half the ghost distance.
  float BallRadius() const { return 0.5f * cfg.contact; }

  // Where a striking ball's centre can be when it meets another: inside the
  // cushion lines, with some slack for a ball frozen to a cushion.
  bool OnCloth(PlanVec g) const {
    const float r = BallRadius();
    // With a radius of 29 the slack is 14.5, so a centre may come within 14.5 mm of the cushion
    // edge.
    const float slack = 0.5f * r;
    return std::fabs(g.x) <= table.HalfWidth - r + slack && std::fabs(g.z) <= table.HalfLength - r + slack;
  }

  // Would a ball rolling straight from a to b touch a jaw point on the way?
  // Only a ball starting in a pocket mouth, or aimed into one, can.
  bool MeetsJaw(PlanVec a, PlanVec b) const {
    const float reach = BallRadius() - kJawGrace;
    // Three jaw points for one quarter of the table; the sign loops mirror them into all twelve.
    const float jx[3] = {table.HalfWidth, table.CornerJawSideX, table.CornerJawEndX};
    const float jz[3] = {table.SideMouthZ, table.CornerJawSideZ, table.HalfLength};
    const float ux = b.x - a.x;
    const float uz = b.z - a.z;
    const float squared = ux * ux + uz * uz;
    for (int p = 0; p < 3; ++p) {
      for (int sx = -1; sx <= 1; sx += 2) {
        for (int sz = -1; sz <= 1; sz += 2) {
          const float px = static_cast<float>(sx) * jx[p] - a.x;
          const float pz = static_cast<float>(sz) * jz[p] - a.z;
          if (px * px + pz * pz < reach * reach) {
            // Already against this jaw point (a ball can come to rest so):
            // only a stroke almost straight away from it clears it in one
            // step; any other is turned back onto the same spot.
            const float away = -(px * ux + pz * uz);
            // Squared form of cosine >= 0.8, which saves the square roots: the stroke must lie
            // within about 37 degrees of straight away. A stroke of zero length has away = 0 and
            // counts as meeting the jaw.
            if (away > 0.0f && away * away >= kJawLeaving * kJawLeaving * squared * (px * px + pz * pz)) {
              continue;
            }
            return true;
          }
          float t = squared > 0.0f ? (px * ux + pz * uz) / squared : 0.0f;
          // Clamping gives the point of the leg nearest to the jaw, so a jaw beyond either end is
          // measured from that end.
          t = std::clamp(t, 0.0f, 1.0f);
          const float dx = px - t * ux;
          const float dz = pz - t * uz;
          if (dx * dx + dz * dz < reach * reach) {
            return true;
          }
        }
      }
    }
    return false;
  }

  // Can a striking ball rolling from `from` have its centre at `ghost` and
  // meet the ball at b from behind? A ball at rest in a pocket's jaws has
  // ghosts past the cushion line for some pockets; aiming there gives a
  // stroke that touches nothing (and a cut past 90 degrees a power below
  // zero), the same foul on every visit.
  bool CanReach(PlanVec from, PlanVec ghost, PlanVec b) const {
    // The dot product asks that the push on the ball point forward along the stroke, a cut of less
    // than 90 degrees. The jaw loop is the dearest test and comes last.
    return OnCloth(ghost) && DotXZ(Sub(b, ghost), Sub(ghost, from)) > 0.0f && !MeetsJaw(from, ghost);
  }

  int NearestPocket(PlanVec b) const {
    int nearest = 0;
    float best2 = 0.0f;
    for (int k = 0; k < 6; ++k) {
      const float dx = b.x - table.PocketX[k];
      const float dz = b.z - table.PocketZ[k];
      const float d2 = dx * dx + dz * dz;
      // Pocket 0 sets the first distance; on a tie the lower number stays.
      if (k == 0 || d2 < best2) {
        nearest = k;
        best2 = d2;
      }
    }
    return nearest;
  }

  // The direct stroke's power for a way of `length` mm to the pocket.
  float DirectPower(float length) const {
    // A way of 2.2 half lengths gives 4000 + 2000 = 6000, and the cap is reached at 9.9 half
    // lengths.
    return std::min(length * 4000.0f / (2.2f * table.HalfLength) + 2000.0f, kMaxDirectPower);
  }

  // The integer division makes this a step: balls below 15 give 0, balls 15 to 21 give 0.5.
  // Shooter -1 gets no bonus.
  float TopBonus(int n) const { return shooter != -1 ? 0.5f * static_cast<float>(n / 15) : 0.0f; }

  float HouseCost(int n) const {
    return match.InHandZone != 0 && Pos(n).z < -table.HalfLength / 2.0f ? 30.0f : 0.0f;
  }

  // Every term still to come adds zero or more, and a float sum never falls
  // when a non-negative term is added: once the partial cost (with the
  // end-of-search bonus) is not below the best, the candidate cannot win
  // and its path tests are skipped. The outcome is the same as pricing it
  // in full.
  bool CannotWin(float partial, int n) const {
    if (cfg.topBonus == LevelBonus::TopBallOnCost) {
      // The same deduction Offer makes. Without it a ball 15 at 10.3 would be dropped against a
      // best of 10, although it ends at 9.8.
      partial -= TopBonus(n);
    }
    return partial >= best.cost;
  }

  // A candidate is kept only when strictly cheaper and entirely finite.
  void Offer(float cost, PlanVec dir, float power, int n, int k, bool combination) {
    if (cfg.topBonus == LevelBonus::TopBallOnCost) {
      cost -= TopBonus(n);
    }
    if (!std::isfinite(cost) || !(cost < best.cost) || !IsFinite(dir) || !std::isfinite(power)) {
      return;
    }
    best.cost = cost;
    best.direction = dir;
    best.power = power;
    best.cueBall = cue;
    best.found = true;
    // Written at the moment of acceptance, so with EveryBest the match names the same ball and
    // pocket as `best`.
    const bool write =
        cfg.call == CallWrite::EveryBest || (cfg.call == CallWrite::CombinationOnly && combination);
    if (write) {
      match.BallOn[element] = n;
      match.CalledPocket[element] = k;
    }
  }

  float LevelBase(const LevelValue& v, int n) const {
    float base = v.For(shooter);
    // In rotation a ball other than the ball on takes notOnBase in place of the level's value. The
    // top ball bonus comes off here or in Offer, depending on the config, never in both.
    if (cfg.objects == ObjectBalls::Rotation && n != ballOn) {
      base = cfg.notOnBase;
    }
    if (cfg.topBonus == LevelBonus::TopBallAtBase) {
      base -= TopBonus(n);
    }
    return base;
  }

  void BuildMouths();
  void ChooseObjects();
  void PassDirect();
  void PassKick();
  void PassBank();
  void PassCombination();
  void PassContact();
  void RunPasses(unsigned mask);
};

// Fixes the pocket numbering: 0 and 3 are the side pockets at -x and +x, 1 and 2 the corners at
// +z, 4 and 5 those at -z. The table's PocketX and PocketZ must follow the same order, since
// NearestPocket's number and the passes' k both end up in CalledPocket.
void Search::BuildMouths() {
  const float hw = table.HalfWidth;
  for (int k = 0; k < 6; ++k) {
    PlanVec ja;
    PlanVec jb;
    if (k == 0 || k == 3) {
      const float sx = k == 0 ? -1.0f : 1.0f;
      ja = PlanVec{sx * hw, 0.0f, table.SideMouthZ};
      jb = PlanVec{sx * hw, 0.0f, -table.SideMouthZ};
    } else {
      const float sx = (k == 1 || k == 5) ? -1.0f : 1.0f;
      const float sz = (k == 4 || k == 5) ? -1.0f : 1.0f;
      ja = PlanVec{sx * table.CornerJawSideX, 0.0f, sz * table.CornerJawSideZ};
      jb = PlanVec{sx * table.CornerJawEndX, 0.0f, sz * table.HalfLength};
    }
    // The ends move toward each other by one radius, so that a ball's centre there just clears the
    // jaw. Jaws 120 mm apart and a radius of 29 leave 62 mm.
    const PlanVec u = Unit(Sub(jb, ja));
    Mouth& mouth = mouths[k];
    mouth.p1 = Add(ja, Scale(cfg.radius, u));
    mouth.p2 = Sub(jb, Scale(cfg.radius, u));
    mouth.m = Scale(0.5f, Add(mouth.p1, mouth.p2));
  }
  // Unit directions out through each pocket, in the numbering above, for EntryAngle.
  axes[0] = PlanVec{-1.0f, 0.0f, 0.0f};
  axes[1] = PlanVec{-kDiagonal, 0.0f, kDiagonal};
  axes[2] = PlanVec{kDiagonal, 0.0f, kDiagonal};
  axes[3] = PlanVec{1.0f, 0.0f, 0.0f};
  axes[4] = PlanVec{kDiagonal, 0.0f, -kDiagonal};
  axes[5] = PlanVec{-kDiagonal, 0.0f, -kDiagonal};
}

void Search::ChooseObjects() {
  objectCount = 0;
  combinations = true;
  auto add = [&](int n) {
    if (InPlay(n)) {
      objects[objectCount++] = n;
    }
  };
  switch (cfg.objects) {
    case ObjectBalls::Rotation: {
      // The ball on is the lowest number whose Pocket is -1, or the top ball if there is none. The
      // other balls in play are listed as well; the passes price them with notOnBase.
      ballOn = cfg.topBall;
      for (int n = 1; n <= cfg.topBall; ++n) {
        if (balls[n].Pocket == -1) {
          ballOn = n;
          break;
        }
      }
      for (int n = 1; n <= cfg.topBall; ++n) {
        add(n);
      }
      break;
    }
    case ObjectBalls::AllNumbered:
      for (int n = 1; n <= 15; ++n) {
        add(n);
      }
      break;
    case ObjectBalls::EightBallGroup: {
      const int group = match.Score[element];
      // Group 1 means balls 1 to 7 and group 2 balls 9 to 15; any other value takes 1 to 15
      // without the 8. Ball 8 becomes the only object once no ball of the range has Pocket -1.
      const int first = group == 2 ? 9 : 1;
      const int last = group == 1 ? 7 : 15;
      bool cleared = true;
      for (int n = first; n <= last; ++n) {
        if (balls[n].Pocket == -1) {
          cleared = false;
        }
      }
      if (cleared) {
        add(8);
      } else {
        for (int n = first; n <= last; ++n) {
          if (n != 8) {
            add(n);
          }
        }
      }
      break;
    }
    case ObjectBalls::Snooker: {
      bool redLeft = false;
      for (int n = 1; n <= 15; ++n) {
        redLeft = redLeft || InPlay(n);
      }
      if (!redLeft) {
        // With no red in play the lowest colour in play is the ball on, with 21 as the fallback.
        // Writing ColourOn here also switches combinations off below and affects the call trimming
        // in PlanPocketShot, so the search must come before that step.
        int colour = 21;
        for (int n = 16; n <= 21; ++n) {
          if (InPlay(n)) {
            colour = n;
            break;
          }
        }
        match.BallOn[1] = colour;
        match.ColourOn[0] = 1;
        add(colour);
      } else {
        const int first = match.ColourOn[0] == -1 ? 1 : 16;
        const int last = match.ColourOn[0] == -1 ? 15 : 21;
        for (int n = first; n <= last; ++n) {
          add(n);
        }
      }
      combinations = match.ColourOn[0] == -1;
      break;
    }
    case ObjectBalls::AnyBall:
      // Filled per cue ball by RunCueLoop.
      break;
  }
}

// Prices potting each object ball straight into each pocket. The cheap angle terms are added first
// and the path tests last, with CannotWin in between to skip tests that cannot change the result.
void Search::PassDirect() {
  for (int i = 0; i < objectCount; ++i) {
    const int n = objects[i];
    const PlanVec b = Pos(n);
    for (int k = 0; k < 6; ++k) {
      const Mouth& mouth = mouths[k];
      float cost = 0.0f;
      if (cfg.objects == ObjectBalls::Rotation && n != ballOn) {
        cost = cfg.notOnBase;
      }
      if (cfg.topBonus == LevelBonus::TopBallAtBase) {
        cost -= TopBonus(n);
      }
      const PlanVec g1 = Ghost(b, mouth.p1);
      const PlanVec g2 = Ghost(b, mouth.p2);
      const PlanVec gm = Ghost(b, mouth.m);
      const PlanVec e1 = Toward(g1, c);
      const PlanVec e2 = Toward(g2, c);
      const PlanVec em = Toward(gm, c);
      const PlanVec dm = Toward(mouth.m, b);
      if (!CanReach(c, gm, b)) {
        continue;
      }
      // The cosine of the angle between the two outermost aims. A wider margin costs less: 10
      // degrees gives 0.985, 2 degrees 0.999. Beside penalties of 100 it mainly ranks shots that
      // are otherwise equal.
      cost += DotXZ(e1, e2);
      const float cosTheta = DotXZ(dm, em);
      // A cut thinner than about 84 degrees.
      if (cosTheta < 0.1f) {
        cost += kPenalty;
      }
      if (cfg.entryInD) {
        cost += EntryAngle(k, dm);
      }
      if (CannotWin(cost, n)) {
        continue;
      }
      // The object ball is left out because the ghost touches it by construction; it would
      // otherwise block its own shot.
      if (Blocked(c, Diff(gm, c), cue, n)) {
        cost += cfg.d5;
      }
      if (CannotWin(cost, n)) {
        continue;
      }
      if (Blocked(b, Diff(mouth.m, b), cue, n)) {
        cost += cfg.d6;
      }
      if (cfg.house != HouseTerm::None) {
        cost += HouseCost(n);
      }
      float length = 5000.0f;
      if (cosTheta != 0.0f) {
        // The ball's way to the pocket is stretched by the cut, since a thin hit passes on less
        // speed. With 500 mm to the ball, 600 mm to the pocket and a cosine of 0.5 the length is
        // 1700.
        length = DistXZ(c, b) + DistXZ(b, mouth.m) / cosTheta;
        // A cut of almost exactly 90 degrees: the quotient overflows.
        if (!std::isfinite(length)) {
          length = 5000.0f;
        }
      }
      // Near a 90-degree cut the travel estimate runs away (hundreds of m/s,
      // which throws the ball off the table); a stroke never needs more.
      Offer(cost, em, DirectPower(length), n, k, false);
    }
  }
}

// The striking ball goes to a cushion first and then to the object ball. The ghosts are mirrored
// in the cushion line, and the straight line to the mirrored middle ghost crosses that line at r,
// the point to aim at. Family 0 takes the two x cushions, family 1 the two z cushions.
void Search::PassKick() {
  for (int i = 0; i < objectCount; ++i) {
    const int n = objects[i];
    const PlanVec b = Pos(n);
    for (int k = 0; k < 6; ++k) {
      const Mouth& mouth = mouths[k];
      const PlanVec g1 = Ghost(b, mouth.p1);
      const PlanVec g2 = Ghost(b, mouth.p2);
      const PlanVec gm = Ghost(b, mouth.m);
      const PlanVec dm = Toward(mouth.m, b);
      for (int family = 0; family < 2; ++family) {
        for (int side = -1; side <= 1; side += 2) {
          float cost = LevelBase(cfg.kBase, n);
          PlanVec m1 = g1;
          PlanVec m2 = g2;
          PlanVec mm = gm;
          PlanVec r;
          if (family == 0) {
            const float x = side * (table.CornerJawSideX - cfg.radius);
            m1.x = 2.0f * x - g1.x;
            m2.x = 2.0f * x - g2.x;
            mm.x = 2.0f * x - gm.x;
            const float den = c.x - mm.x;
            if (den == 0.0f) {
              continue;
            }
            // From (0, 0) to a ghost at (400, 300) off x = 600, the image is at x = 800 and r at z
            // = 225.
            r = PlanVec{x, 0.0f, gm.z + (x - mm.x) * (c.z - gm.z) / den};
          } else {
            const float z = side * (table.HalfLength - cfg.radius);
            m1.z = 2.0f * z - g1.z;
            m2.z = 2.0f * z - g2.z;
            mm.z = 2.0f * z - gm.z;
            const float den = c.z - mm.z;
            if (den == 0.0f) {
              continue;
            }
            r = PlanVec{gm.x + (z - mm.z) * (c.x - gm.x) / den, 0.0f, z};
          }
          // CanReach does not fit here, because the ball arrives from r and not from c. Its
          // conditions are spelled out for the last leg, and both legs are checked against the
          // jaws.
          if (!IsFinite(r) || !OnCloth(gm) || DotXZ(Sub(b, gm), Sub(gm, r)) <= 0.0f || MeetsJaw(c, r) ||
              MeetsJaw(r, gm)) {
            continue;
          }
          cost += DotXZ(Toward(m1, c), Toward(m2, c));
          if (DotXZ(dm, Toward(gm, r)) < cfg.k5Cut) {
            cost += kPenalty;
          }
          if (cfg.entryInK) {
            cost += EntryAngle(k, dm);
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          if (Blocked(c, Diff(r, c), cue, -1)) {
            cost += cfg.k6;
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          if (Blocked(r, Diff(gm, r), cue, -1)) {
            cost += cfg.k7;
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          if (Blocked(b, Diff(mouth.m, b), cue, n)) {
            cost += cfg.k8;
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          // A k9 of zero turns both rail tests off. Otherwise each crossing adds it, so two
          // crossings cost twice k9.
          if (cfg.k9 != 0.0f) {
            if (Rail(mouth.m, b)) {
              cost += cfg.k9;
            }
            if (Rail(c, b)) {
              cost += cfg.k9;
            }
          }
          cost += Proximity(r, cfg.k10Factor);
          if (cfg.house == HouseTerm::AllPasses) {
            cost += HouseCost(n);
          }
          Offer(cost, Toward(r, c), cfg.kPower, n, k, false);
        }
      }
    }
  }
}

// Here the object ball meets the cushion and then goes to the pocket, so the ball is mirrored and
// not the ghost. One bank point is found for each end of the mouth and one for its middle; the
// ends only give the margin, the middle gives the aim.
void Search::PassBank() {
  for (int i = 0; i < objectCount; ++i) {
    const int n = objects[i];
    const PlanVec b = Pos(n);
    for (int k = 0; k < 6; ++k) {
      const Mouth& mouth = mouths[k];
      const PlanVec targets[3] = {mouth.p1, mouth.p2, mouth.m};
      for (int family = 0; family < 2; ++family) {
        for (int side = -1; side <= 1; side += 2) {
          float cost = LevelBase(cfg.bBase, n);
          PlanVec banks[3];
          bool valid = true;
          for (int t = 0; t < 3 && valid; ++t) {
            const PlanVec p = targets[t];
            if (family == 0) {
              const float x = side * (table.CornerJawSideX - cfg.radius);
              const float mirrored = 2.0f * x - b.x;
              const float den = p.x - mirrored;
              valid = den != 0.0f;
              // A ball at (200, 0) banked off x = 600 has its image at x = 1000. For a target at
              // (-600, 800) the bank point lies at z = 200.
              banks[t] = PlanVec{x, 0.0f, valid ? b.z + (p.z - b.z) * (x - mirrored) / den : 0.0f};
            } else {
              const float z = side * (table.HalfLength - cfg.radius);
              const float mirrored = 2.0f * z - b.z;
              const float den = p.z - mirrored;
              valid = den != 0.0f;
              banks[t] = PlanVec{valid ? b.x + (p.x - b.x) * (z - mirrored) / den : 0.0f, 0.0f, z};
            }
            valid = valid && IsFinite(banks[t]);
          }
          // One unusable bank point drops the candidate, because the margin and the aim need all
          // three.
          if (!valid) {
            continue;
          }
          const PlanVec rm = banks[2];
          const PlanVec q1 = Toward(banks[0], b);
          const PlanVec q2 = Toward(banks[1], b);
          const PlanVec qm = Toward(rm, b);
          // The ghosts lie opposite the bank points, since the ball must first be driven at the
          // cushion.
          const PlanVec g1 = Diff(b, Scaled(cfg.contact, q1));
          const PlanVec g2 = Diff(b, Scaled(cfg.contact, q2));
          const PlanVec gm = Diff(b, Scaled(cfg.contact, qm));
          const PlanVec a1 = Toward(g1, c);
          const PlanVec a2 = Toward(g2, c);
          const PlanVec am = Toward(gm, c);
          if (!CanReach(c, gm, b)) {
            continue;
          }
          cost += DotXZ(a1, a2);
          if (DotXZ(am, qm) < 0.5f) {
            cost += kPenalty;
          }
          if (cfg.entryInB) {
            // The entry is judged on the leg from the cushion to the pocket, the one on which the
            // ball arrives.
            cost += EntryAngle(k, Toward(mouth.m, rm));
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          if (Blocked(c, Diff(gm, c), cue, -1)) {
            cost += cfg.b6;
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          if (Blocked(b, Diff(rm, b), cue, n)) {
            cost += cfg.b7;
          }
          if (CannotWin(cost, n)) {
            continue;
          }
          if (Blocked(rm, Diff(mouth.m, rm), cue, n)) {
            cost += cfg.b8;
          }
          cost += Proximity(rm, cfg.b9Factor);
          if (cfg.house == HouseTerm::AllPasses) {
            cost += HouseCost(n);
          }
          Offer(cost, am, cfg.bPower, n, k, false);
        }
      }
    }
  }
}

// The striking ball hits ball m, which drives ball n into the pocket. The geometry is worked out
// backwards: gm is where m must meet n, and hm is where the striking ball must meet m to send it
// there.
void Search::PassCombination() {
  const bool rotation = cfg.objects == ObjectBalls::Rotation;
  for (int i = 0; i < objectCount; ++i) {
    const int n = objects[i];
    const PlanVec b = Pos(n);
    for (int k = 0; k < 6; ++k) {
      const Mouth& mouth = mouths[k];
      const PlanVec g1 = Ghost(b, mouth.p1);
      const PlanVec g2 = Ghost(b, mouth.p2);
      const PlanVec gm = Ghost(b, mouth.m);
      const PlanVec dm = Toward(mouth.m, b);
      for (int m = 1; m <= cfg.firstBallMax; ++m) {
        if (m == n || m == cue || !InPlay(m)) {
          continue;
        }
        float cost = cfg.cPlain;
        if (rotation && n == cfg.topBall) {
          cost = cfg.cTop;
        }
        // Here the ball struck first is compared with the ball on, not the ball to be potted, and
        // this value overrides both earlier ones.
        if (rotation && m != ballOn) {
          cost = cfg.notOnBase;
        }
        if (cfg.topBonus == LevelBonus::TopBallAtBase) {
          cost -= TopBonus(n);
        }
        const PlanVec d = Pos(m);
        const PlanVec f1 = Toward(g1, d);
        const PlanVec f2 = Toward(g2, d);
        const PlanVec fm = Toward(gm, d);
        const PlanVec h1 = Diff(d, Scaled(cfg.contact, f1));
        const PlanVec h2 = Diff(d, Scaled(cfg.contact, f2));
        // In a straight line toward +x with a contact of 58, n at 0 and m at -300, gm is at -58
        // and hm at -358.
        const PlanVec hm = Diff(d, Scaled(cfg.contact, fm));
        const PlanVec a1 = Toward(h1, c);
        const PlanVec a2 = Toward(h2, c);
        const PlanVec am = Toward(hm, c);
        // CanReach covers only the striking ball's leg. The other two conditions ask the same of
        // m: its centre at gm must be on the cloth, and it must push n forward.
        if (!CanReach(c, hm, d) || !OnCloth(gm) || DotXZ(Sub(b, gm), Sub(gm, d)) <= 0.0f) {
          continue;
        }
        cost += DotXZ(a1, a2);
        if (DotXZ(dm, fm) < cfg.c4First) {
          cost += kPenalty;
        }
        if (cfg.c4Second && DotXZ(am, fm) < 0.5f) {
          cost += kPenalty;
        }
        if (cfg.entryInC) {
          cost += EntryAngle(k, dm);
        }
        if (CannotWin(cost, n)) {
          continue;
        }
        if (Blocked(c, Diff(hm, c), cue, m)) {
          cost += cfg.c6;
        }
        if (CannotWin(cost, n)) {
          continue;
        }
        if (Blocked(gm, Diff(d, gm), n, m)) {
          cost += cfg.c7;
        }
        if (CannotWin(cost, n)) {
          continue;
        }
        if (Blocked(b, Diff(mouth.m, b), cue, n)) {
          cost += cfg.c8;
        }
        if (cfg.c9 != 0.0f) {
          if (Rail(mouth.m, b)) {
            cost += cfg.c9;
          }
          if (Rail(c, b)) {
            cost += cfg.c9;
          }
        }
        if (cfg.house == HouseTerm::AllPasses) {
          cost += HouseCost(n);
        }
        Offer(cost, am, cfg.cPower, n, k, true);
      }
    }
  }
}

// The last resort when no pot, kick, bank or combination can be played: a
// plain hit on a ball the shooter may strike, the fullest one the striking
// ball can reach, an unobstructed one if there is one.
void Search::PassContact() {
  // With 48 ghosts the step is 7.5 degrees.
  const float step = 2.0f * 3.14159265f / static_cast<float>(kContactAngles);
  for (int i = 0; i < objectCount; ++i) {
    const int n = objects[i];
    if (balls[n].Pocket != -1) {
      continue;
    }
    const PlanVec b = Pos(n);
    auto ghostAt = [&](int a) {
      const float angle = step * static_cast<float>(a);
      return PlanVec{b.x + cfg.contact * std::cos(angle), b.y, b.z + cfg.contact * std::sin(angle)};
    };
    bool reachable[kContactAngles];
    int reachableCount = 0;
    for (int a = 0; a < kContactAngles; ++a) {
      reachable[a] = CanReach(c, ghostAt(a), b);
      reachableCount += reachable[a] ? 1 : 0;
    }
    if (reachableCount == 0) {
      continue;
    }
    // The middle of the widest run of reachable ghosts: an aim error then
    // still meets the ball, where the edge of the run would graze a jaw.
    int bestStart = 0;
    int bestLength = 0;
    for (int a = 0; a < kContactAngles; ++a) {
      // A run starts at a reachable ghost whose predecessor, counted round the circle, is not
      // reachable. If all 48 were reachable no such start would exist, so the condition is then
      // waived.
      if (!reachable[a] || (reachableCount < kContactAngles && reachable[(a + kContactAngles - 1) % kContactAngles])) {
        continue;
      }
      int length = 0;
      while (length < kContactAngles && reachable[(a + length) % kContactAngles]) {
        ++length;
      }
      if (length > bestLength) {
        bestStart = a;
        bestLength = length;
      }
    }
    // The index wraps round: for ghosts 46, 47, 0, 1 and 2 the start is 46 and the length 5, so
    // the middle is (46 + 2) % 48 = 0.
    const PlanVec ghost = ghostAt((bestStart + bestLength / 2) % kContactAngles);
    const PlanVec aim = Toward(ghost, c);
    const float fullness = DotXZ(aim, Toward(b, ghost));
    // A full hit costs 900 and a half one 905. The charges below can bring the total close to 980
    // but not beyond it.
    float cost = kContactBase + 10.0f * (1.0f - fullness);
    if (Blocked(c, Diff(ghost, c), cue, n)) {
      cost += kContactBlocked;
    }
    if (cfg.objects == ObjectBalls::Rotation && n != ballOn) {
      cost += kContactNotOn;
    }
    // No pocket is aimed at here, so the nearest one to the ball is passed on for the call.
    Offer(cost, aim, DirectPower(DistXZ(c, ghost)), n, NearestPocket(b), false);
  }
}

void Search::RunPasses(unsigned mask) {
  // Stays true for a config that names neither restriction. The direct pass does not depend on it,
  // and running first it keeps any tie.
  bool strong = true;
  if (cfg.strongPasses == StrongPasses::MasterOrExpert) {
    strong = shooter == -2 || shooter == -3;
  } else if (cfg.strongPasses == StrongPasses::BelowNovice) {
    strong = shooter < -1;
  }
  if (mask & kPassDirect) {
    PassDirect();
  }
  if (strong && (mask & kPassKick)) {
    PassKick();
  }
  if (strong && (mask & kPassBank)) {
    PassBank();
  }
  if (strong && combinations && (mask & kPassCombination)) {
    PassCombination();
  }
}

PocketSearchResult RunSearch(const PocketPlannerConfig& config, const TableGeometry& table,
                             const RuleBallRecord* balls, MatchState& match, unsigned passMask,
                             int shotCount) {
  Search s(config, table, balls, match);
  s.shooter = match.Shooter;
  s.element = ShooterElement(match);
  s.best.power = config.startPower;
  s.BuildMouths();
  s.ChooseObjects();
  const bool contactLast = (passMask & kPassContact) != 0;
  if (config.objects != ObjectBalls::AnyBall) {
    s.cue = 0;
    s.c = s.Pos(0);
    s.RunPasses(passMask);
    if (contactLast && !s.best.found) {
      s.PassContact();
    }
    return s.best;
  }
  // Only ball 0 may strike on the opening shot; after that, balls 0 to 15 may.
  const int lastCue = shotCount == 0 ? 0 : 15;
  // The first round tries the normal passes with every striking ball. The contact round follows
  // only if none of them found a shot, so a weak position for one ball cannot hide a pot for
  // another.
  for (int round = 0; round < 2; ++round) {
    if (round == 1 && !(contactLast && !s.best.found)) {
      break;
    }
    for (int q = 0; q <= lastCue; ++q) {
      if (!s.InPlay(q) || balls[q].Pocket != -1) {
        continue;
      }
      s.cue = q;
      s.c = s.Pos(q);
      s.objectCount = 0;
      // Ball 0 is an object too when another ball strikes.
      for (int n = 0; n <= 15; ++n) {
        if (n != q && s.InPlay(n)) {
          s.objects[s.objectCount++] = n;
        }
      }
      if (round == 0) {
        s.RunPasses(passMask);
      } else {
        s.PassContact();
      }
    }
  }
  return s.best;
}

PlanVec BreakTarget(const PocketPlannerConfig& config, const RuleBallRecord* balls, PlanVec cue) {
  int target = 1;
  if (config.breakShot == BreakShot::TowardCornerRed) {
    target = cue.x > 0.0f ? 3 : 2;
  }
  PlanVec d = Sub(BallPosition(balls[target]), cue);
  d.y = 0.0f;
  d = Unit(d);
  // A target on top of the cue ball gives no direction: play up the table.
  if (d.x == 0.0f && d.z == 0.0f) {
    d = PlanVec{0.0f, 0.0f, 1.0f};
  }
  return d;
}

}  // namespace

PocketSearchResult SearchPocketShots(const PocketPlannerConfig& config, const TableGeometry& table,
                                     const RuleBallRecord* balls, MatchState& match, unsigned passMask) {
  // The shot count of 2 only stands for "not the opening shot", so with AnyBall every striking
  // ball is searched.
  return RunSearch(config, table, balls, match, passMask, 2);
}

Vec3 PlanPocketShot(const PocketPlannerConfig& config, const TableGeometry& table,
                    const RuleBallRecord* balls, int shotCount, int32_t& cueBallIndex, MatchState& match,
                    int32_t random) {
  // The search runs on a break as well, and so do its writes to the match; clearCallOnBreak then
  // takes the called ball and pocket back.
  const PocketSearchResult best = RunSearch(config, table, balls, match, kAllPasses | kPassContact, shotCount);
  const int element = ShooterElement(match);
  // F1: the stroke lies in the table plane.
  PlanVec dir = best.direction;
  dir.y = 0.0f;
  dir = Unit(dir);
  if (dir.x == 0.0f && dir.z == 0.0f) {
    dir = PlanVec{0.0f, 0.0f, 1.0f};
  }
  float power = best.power;
  int cueBall = best.cueBall;
  // F2 and F3: the break replaces the searched shot.
  SeedRandom(static_cast<uint32_t>(random));
  // An error in degrees. Shooters other than -1, -2 and -3 keep zero and play the exact direction,
  // except on a break, which uses sigmaBreak for everyone.
  float sigma = 0.0f;
  if (match.Shooter == -1) {
    sigma = config.sigmaNovice;
  } else if (match.Shooter == -2) {
    sigma = config.sigmaMaster;
  } else if (match.Shooter == -3) {
    sigma = config.sigmaExpert;
  }
  if (shotCount == 0) {
    cueBall = 0;
    sigma = config.sigmaBreak;
    if (config.breakShot == BreakShot::StraightUp) {
      dir = PlanVec{0.0f, 0.0f, 1.0f};
      power = 6500.0f;
    } else {
      dir = BreakTarget(config, balls, BallPosition(balls[0]));
      // Scales the draw to a power between 4000 and 6000. This draw comes before those of the aim
      // error, so moving it would change the error for the same `random`.
      power = 4000.0f + static_cast<float>(DrawRandom()) * 0.061037019f;
    }
    if (config.clearCallOnBreak) {
      match.BallOn[element] = -1;
      match.CalledPocket[element] = -1;
    }
  }
  // F4 and F5: the aim error turns the stroke.
  const float a = DrawNormalish(false) * sigma * kDegreeToRadian;
  const float ca = std::cos(a);
  const float sa = std::sin(a);
  cueBallIndex = cueBall;
  // Rotates the direction in the table plane without changing its length. An angle of 0.0174, one
  // degree, moves the aim about 17 mm for each metre.
  Vec3 out{dir.x * ca - dir.z * sa, power, dir.z * ca + dir.x * sa};
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
    out = Vec3{0.0f, config.startPower, 1.0f};
  }
  // Has to follow the search, which may have written a call. The pocket is always dropped, the
  // ball only when a red is on, so a chosen colour stays named.
  if (config.snookerCallTrim) {
    match.CalledPocket[element] = -1;
    if (match.ColourOn[0] == -1) {
      match.BallOn[element] = -1;
    }
  }
  return out;
}

}  // namespace rules
