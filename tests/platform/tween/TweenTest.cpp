/*
 * Drives tweens by stepping a simulated world and reads the result back from the target's
 * transform, the callback counters and the count of live tweens. A tween registers itself when it
 * is created and moves with each world step, so a test creates it, configures it through the
 * returned handle, steps, then checks. The registry behind Tweens is static and shared by all
 * tests, which is why the fixture resets it after each one. Expected values follow from elapsed
 * steps: a scale from 1 to 2 over 1 s stands at 1.5 after five steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "platform/tween/Tweens.h"
#include "support/LogCapture.h"

using tween::Ease;
using tween::LoopType;
using tween::Tweens;

namespace {

// Steps of a tenth of a second keep every expected value exact enough to read.
class TweenTest : public ::testing::Test {
 protected:
  // The live tweens are static state, so one left running here would still be counted by
  // activeCount() in the next test.
  void TearDown() override { Tweens::Reset(); }

  engine::Transform* object(const char* name = "target") { return engine::GameObject::Create(name)->transform(); }
  float scaleX(engine::Transform* t) { return t->localScale().x; }
  // The z angle of the local rotation in 0..360.
  static float turnZ(engine::Transform* t) {
    // Euler angles may come back negative, so -90 becomes 270. The small tolerance leaves a
    // rounding error such as -0.0005 alone; adding 360 to it would give 359.9995 and fail a
    // comparison with 0.
    float z = t->localEulerAngles().z;
    return z < -1e-3f ? z + 360 : z;
  }

  // The argument is the length of a step in seconds, so step(5) advances 0.5 s.
  engine::testing::World world{0.1};
};

TEST_F(TweenTest, ScaleRunsOverItsDurationCompletesOnceAndIsDropped) {
  auto* t = object();
  int completed = 0, killed = 0;
  auto tw = Tweens::Scale(t, 2.0f, 1.0);
  tw->OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  EXPECT_EQ(Tweens::activeCount(), 1);
  world.step(5);
  EXPECT_NEAR(scaleX(t), 1.5f, 1e-4);
  world.step(5);
  EXPECT_FLOAT_EQ(scaleX(t), 2.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(killed, 1);
  EXPECT_FALSE(tw->active());
  EXPECT_EQ(Tweens::activeCount(), 0);
  // Stepping past the end shows that the dropped tween does not run its callback again.
  world.step(3);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EaseShapesTheChangeAndTheStartIsTakenAfterTheDelay) {
  auto* t = object();
  // The delay comes on top of the duration: 0.5 s of waiting and 1 s of movement end at 1.5 s,
  // which is the 15 steps made below.
  Tweens::Scale(t, 3.0f, 1.0)->SetEase(Ease::OutCubic).SetDelay(0.5);
  world.step(4);
  t->setLocalScale(glm::vec3(2.0f));  // moved during the delay: the tween starts from here
  world.step(2);                       // 0.1 s after the delay
  // The remaining change is 3 - 2 = 1, so the eased fraction is added to 2 unscaled. OutCubic at
  // 0.1 is 1 - 0.9^3 = 0.271, which gives 2.271; a start value taken at creation would give a
  // smaller result.
  EXPECT_NEAR(scaleX(t), 2.0f + tween::evaluate(Ease::OutCubic, 0.1f), 1e-4);
  world.step(9);
  EXPECT_FLOAT_EQ(scaleX(t), 3.0f);
}

TEST_F(TweenTest, GameTimeTweensStopWithTheTimeScaleUnscaledOnesDoNot) {
  auto* game = object("game");
  auto* ui = object("ui");
  Tweens::Scale(game, 2.0f, 1.0);
  Tweens::Scale(ui, 2.0f, 1.0)->SetUnscaledTime(true);
  // With the scale at 0 the five steps add nothing to game time but 0.5 s to unscaled time. At
  // scale 2 the next two steps add 0.4 s to the game tween and 0.2 s to the unscaled one, hence
  // 1.4 and 1.7.
  engine::Time::setTimeScale(0);
  world.step(5);
  EXPECT_FLOAT_EQ(scaleX(game), 1.0f);
  EXPECT_NEAR(scaleX(ui), 1.5f, 1e-4);
  engine::Time::setTimeScale(2);
  world.step(2);
  EXPECT_NEAR(scaleX(game), 1.4f, 1e-4);
  EXPECT_NEAR(scaleX(ui), 1.7f, 1e-4);
}

TEST_F(TweenTest, LoopsRestartOrComeBack) {
  auto* restart = object("restart");
  auto* yoyo = object("yoyo");
  int completed = 0;
  Tweens::Scale(restart, 2.0f, 1.0)->SetLoops(2, LoopType::Restart);
  Tweens::Scale(yoyo, 2.0f, 1.0)->SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
  // At 1.5 s both loop types read 1.5, since the middle of a pass looks the same in either
  // direction. The two further steps tell them apart: at 1.7 s the restarted pass has climbed to
  // 1.7 while the yoyo has come down to 1.3.
  world.step(15);
  EXPECT_NEAR(scaleX(restart), 1.5f, 1e-4);
  EXPECT_NEAR(scaleX(yoyo), 1.5f, 1e-4);  // on its way back
  world.step(2);
  EXPECT_NEAR(scaleX(restart), 1.7f, 1e-4);
  EXPECT_NEAR(scaleX(yoyo), 1.3f, 1e-4);
  world.step(3);
  EXPECT_FLOAT_EQ(scaleX(restart), 2.0f);
  EXPECT_FLOAT_EQ(scaleX(yoyo), 1.0f);
  // Completion belongs to the whole tween, so two passes still count once.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, AnEndlessSpinnerSequenceTurnsOneWayForever) {
  auto* t = object();
  auto spin = Tweens::NewSequence();
  // Each rotation starts from the angle the one before it reached: 0 to 180 in the first second,
  // 180 to 360 in the next. The end of a pass therefore looks like its start, and the loop shows
  // no jump.
  spin->Append(Tweens::Rotate(t, {0, 0, 180}, 1.0)).Append(Tweens::Rotate(t, {0, 0, 360}, 1.0));
  spin->SetLoops(-1).SetUnscaledTime(true);
  EXPECT_EQ(Tweens::activeCount(), 1);  // the two rotations run inside the sequence
  EXPECT_EQ(Tweens::TweensOf(t).size(), 1u);
  // Elapsed times are 0.5, 1, 1.5, 2, 2.5, 3.5 and 4.5 s. With a pass of 2 s, 3.5 s is 1.5 s into
  // the second pass and so 270 degrees, and 4.5 s is 0.5 s into the third and so 90.
  const float expected[] = {90, 180, 270, 0, 90, 270, 90};
  const int frames[] = {5, 5, 5, 5, 5, 10, 10};
  for (size_t i = 0; i < std::size(frames); ++i) {
    world.step(frames[i]);
    SCOPED_TRACE("after step " + std::to_string(i));
    float z = turnZ(t);
    // A reading of exactly 360 is folded to 0 before the comparison.
    EXPECT_NEAR(std::fmod(z, 360.0f), expected[i], 1e-2);
  }
  EXPECT_TRUE(spin->active());
  // Killing by the target of a nested tween ends the sequence as a whole, and it counts as one.
  EXPECT_EQ(Tweens::Kill(t), 1);
  EXPECT_FALSE(spin->active());
}

TEST_F(TweenTest, SequenceJoinIntervalAndLaterTweensStartWhereEarlierOnesEnded) {
  auto* a = object("a");
  auto* b = object("b");
  auto seq = Tweens::NewSequence();
  // Join starts together with the tween appended before it, so b runs from 0 to 0.5 s inside a's
  // first second. The interval fills 1 to 1.5 s and the last tween 1.5 to 2.5 s, which makes the
  // total 2.5.
  seq->Append(Tweens::Scale(a, 2.0f, 1.0))
      .Join(Tweens::Scale(b, 3.0f, 0.5))
      .AppendInterval(0.5)
      .Append(Tweens::Scale(a, 1.0f, 1.0));
  EXPECT_DOUBLE_EQ(seq->duration(), 2.5);
  world.step(5);
  EXPECT_NEAR(scaleX(a), 1.5f, 1e-4);
  EXPECT_FLOAT_EQ(scaleX(b), 3.0f);
  world.step(10);  // 1.5 s: in the gap
  EXPECT_FLOAT_EQ(scaleX(a), 2.0f);
  world.step(5);
  EXPECT_NEAR(scaleX(a), 1.5f, 1e-4);  // from the 2 the first tween left
  world.step(5);
  EXPECT_FLOAT_EQ(scaleX(a), 1.0f);
  EXPECT_FALSE(seq->active());
}

TEST_F(TweenTest, KillByTargetWithOrWithoutCompletingAndKillAll) {
  auto* a = object("a");
  auto* b = object("b");
  auto* c = object("c");
  int aCompleted = 0;
  Tweens::Scale(a, 2.0f, 1.0)->OnComplete([&] { ++aCompleted; });
  Tweens::LocalRotate(a, {0, 0, 90}, 1.0);
  Tweens::Scale(b, 2.0f, 1.0);
  Tweens::Scale(c, 4.0f, 1.0)->SetLoops(-1);
  world.step(2);

  // Both tweens of a are counted, the scale and the rotation. Passing true takes them to their end
  // values and runs OnComplete, although just 0.2 s of 1 s has passed.
  EXPECT_EQ(Tweens::Kill(a, true), 2);
  EXPECT_FLOAT_EQ(scaleX(a), 2.0f);
  EXPECT_NEAR(turnZ(a), 90.0f, 1e-3);
  EXPECT_EQ(aCompleted, 1);
  EXPECT_EQ(Tweens::Kill(b, false), 1);
  EXPECT_NEAR(scaleX(b), 1.2f, 1e-4);  // left where it was
  // The tween was removed by the call before, so a second kill finds nothing and returns 0.
  EXPECT_EQ(Tweens::Kill(b), 0);

  // The tweens of a and b are gone by now, which leaves the endless one on c.
  EXPECT_EQ(Tweens::KillAll(true), 1);
  EXPECT_FLOAT_EQ(scaleX(c), 4.0f);  // an endless tween completes to the end of one pass
  EXPECT_EQ(Tweens::activeCount(), 0);
  world.step(3);
  EXPECT_FLOAT_EQ(scaleX(b), 1.2f);
}

TEST_F(TweenTest, ResetForgetsEverythingAndDropsTheHostUnlessKept) {
  auto* t = object();
  int calls = 0;
  auto tw = Tweens::Scale(t, 2.0f, 1.0);
  tw->OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
  EXPECT_TRUE(Tweens::hostInstalled());
  // Passing true drops the tweens but keeps the host; the plain call below removes the host as
  // well. Neither runs OnComplete or OnKill, so the shared counter stays 0.
  Tweens::Reset(true);
  EXPECT_TRUE(Tweens::hostInstalled());
  EXPECT_FALSE(tw->active());
  Tweens::Reset();
  EXPECT_FALSE(Tweens::hostInstalled());
  // Two seconds is twice the tween's duration, so a survivor would have changed the scale by now.
  world.step(20);
  EXPECT_FLOAT_EQ(scaleX(t), 1.0f);
  EXPECT_EQ(calls, 0);
  tw->Kill(true);  // a stale handle stays inert
  EXPECT_FLOAT_EQ(scaleX(t), 1.0f);

  Tweens::Scale(t, 2.0f, 0.5);  // the host comes back with the next tween
  world.step(5);
  EXPECT_FLOAT_EQ(scaleX(t), 2.0f);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweens) {
  auto* t = object();
  int killed = 0;
  Tweens::Scale(t, 2.0f, 1.0)->OnKill([&] { ++killed; });
  world.step(2);
  engine::Object::DestroyImmediate(t->gameObject());
  // The kill is checked after one more step, and t is not read again because its object has been
  // destroyed.
  world.step();
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, ASequenceGoesOnWhileAnyOfItsTargetsIsLeft) {
  auto* first = object("first");
  auto* second = object("second");
  auto seq = Tweens::NewSequence();
  seq->Append(Tweens::Scale(first, 2.0f, 1.0)).Join(Tweens::Scale(second, 2.0f, 1.0));
  world.step(2);
  // The first target goes at 0.2 s. The sequence keeps its clock for the second one, which reaches
  // 1.5 at 0.5 s, and ends in the step after the last target is gone.
  engine::Object::DestroyImmediate(first->gameObject());
  world.step(3);
  EXPECT_TRUE(seq->active());
  EXPECT_NEAR(scaleX(second), 1.5f, 1e-4);
  engine::Object::DestroyImmediate(second->gameObject());
  world.step();
  EXPECT_FALSE(seq->active());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  auto* t = object();
  // The follow-up is created while the finished tween is still being handled. It is counted
  // straight away but has not moved anything yet, so the scale still reads 2 after the second
  // step.
  Tweens::Scale(t, 2.0f, 0.2)->OnComplete([&] { Tweens::Scale(t, 1.0f, 0.2); });
  world.step(2);
  EXPECT_FLOAT_EQ(scaleX(t), 2.0f);
  EXPECT_EQ(Tweens::activeCount(), 1);
  world.step(2);
  EXPECT_FLOAT_EQ(scaleX(t), 1.0f);

  auto endless = Tweens::Scale(t, 3.0f, 1.0);
  endless->SetLoops(-1).OnComplete([] {});
  // This tween lasts a single step, so its callback kills all tweens from inside that step, the
  // endless one included.
  Tweens::Scale(object("other"), 2.0f, 0.1)->OnComplete([&] { Tweens::KillAll(); });
  world.step();
  EXPECT_FALSE(endless->active());
}

TEST_F(TweenTest, BadArgumentsGiveAnInertTweenAndALogLine) {
  testsupport::LogCapture log;
  auto* t = object();
  const double inf = std::numeric_limits<double>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One bad argument per entry: no target, a NaN scale, an infinite angle, a negative duration and
  // an infinite duration. Each still returns a usable handle rather than null, so callers can
  // chain setters without a check.
  std::shared_ptr<tween::Tweener> bad[] = {
      Tweens::Scale(nullptr, 2.0f, 1.0),
      Tweens::Scale(t, glm::vec3(nan, 1, 1), 1.0),
      Tweens::Rotate(t, {0, 0, static_cast<float>(inf)}, 1.0),
      Tweens::Scale(t, 2.0f, -1.0),
      Tweens::Scale(t, 2.0f, inf),
  };
  for (auto& tw : bad) {
    EXPECT_FALSE(tw->active());
    // Setters on an inert tween do nothing harmful and do not bring it to life, as the unchanged
    // scale and the zero count below show.
    tw->SetEase(Ease::OutBack).SetLoops(3).SetDelay(1);
  }
  EXPECT_EQ(log.count("the tween does not run"), 5u);
  world.step(20);
  EXPECT_EQ(t->localScale(), glm::vec3(1.0f));
  EXPECT_EQ(Tweens::activeCount(), 0);

  // A tween that runs already, or has died, cannot join a sequence.
  auto running = Tweens::Scale(t, 2.0f, 1.0);
  world.step();
  auto seq = Tweens::NewSequence();
  // All three are refused, so the sequence stays empty: one has already advanced a step, one is
  // inert and one is null.
  seq->Append(running).Append(bad[1]).Append(nullptr);
  EXPECT_EQ(seq->size(), 0u);
  EXPECT_TRUE(log.containsError("[Sequence.Append]"));
  Tweens::Scale(t, 2.0f, 0.0);  // zero lasts one frame
  world.step();
  EXPECT_FLOAT_EQ(scaleX(t), 2.0f);
}

}  // namespace
