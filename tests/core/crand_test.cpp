/*
 * Checks that a seed fixes the sequence of CRandom, and that the program-wide Rand follows the
 * same one.
 */
#include "platform/crand.h"

#include <gtest/gtest.h>

TEST(CRandom, SequenceFromSeedOne) {
  platform::CRandom random;
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) {
    EXPECT_EQ(random.Next(), value);
  }
}

TEST(CRandom, SeedRestartsAndInstancesAreIndependent) {
  platform::CRandom a(12345);
  platform::CRandom b(12345);
  int first = a.Next();
  // Moves a ahead of b; if they shared state, b would no longer return first.
  a.Next();
  EXPECT_EQ(b.Next(), first);
  a.Seed(12345);
  EXPECT_EQ(a.Next(), first);
  for (int i = 0; i < 10000; ++i) {
    int v = a.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::kRandMax);
  }
}

TEST(CRandom, ProgramGenerator) {
  platform::SeedRand(1);
  EXPECT_EQ(platform::Rand(), 41);
  EXPECT_EQ(platform::Rand(), 18467);
}
