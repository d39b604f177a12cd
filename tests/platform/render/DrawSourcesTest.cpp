#include "platform/render/DrawSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RenderTestSupport.h"

namespace {

using rendertest::FunctionSource;

// Sources come and go by the thousand (effects); the registry keeps registration order through it.
TEST(DrawSourcesTest, RegistrationOrderSurvivesManyRemovals) {
  std::vector<std::unique_ptr<FunctionSource>> sources;
  for (int i = 0; i < 1000; ++i)
    sources.push_back(std::make_unique<FunctionSource>(render::DrawSpace::ScreenOverlay, [](auto&, auto&) {}));
  render::DrawSources::add(sources[10].get());  // a second registration is a no-op
  for (int i = 0; i < 1000; ++i)
    if (i % 3) sources[i].reset();  // unregisters
  std::vector<render::DrawSource*> expected;
  for (auto& s : sources)
    if (s) expected.push_back(s.get());
  EXPECT_EQ(render::DrawSources::visibleTo(nullptr), expected);
  render::DrawSources::add(sources[0].get());
  render::DrawSources::remove(sources[0].get());
  render::DrawSources::add(sources[0].get());  // back, now last
  expected.erase(expected.begin());
  expected.push_back(sources[0].get());
  EXPECT_EQ(render::DrawSources::visibleTo(nullptr), expected);
}

}  // namespace
