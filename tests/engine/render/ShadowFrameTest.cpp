// The shadow map's box: it covers what the camera sees near it, keeps its size whichever way
// the camera turns, and moves in whole texels so shadow edges stand still on screen.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GlRenderer.h"

namespace eng {
namespace {

CameraView ViewFrom(glm::vec3 eye, glm::vec3 target) {
  CameraView v;
  v.position = eye;
  v.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
  v.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
  return v;
}

const glm::vec3 kLight{-0.56f, -0.77f, 0.32f};

TEST(ShadowFrame, CoversTheViewNearTheCamera) {
  const CameraView v = ViewFrom({14, 4, 0}, {0, 0, 0});
  const ShadowFrame f = FitShadowFrame(v, kLight, 50, 1024);
  const glm::mat4 world = glm::inverse(v.view);
  // Corners of the view at 2 and at 49 units, and the track the camera looks at.
  for (float z : {2.0f, 49.0f})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        const glm::vec4 viewPoint(sx * z / v.projection[0][0], sy * z / v.projection[1][1], z, 1);
        const glm::vec3 p = glm::vec3(f.lookup * (world * viewPoint));
        EXPECT_GE(p.x, 0.0f) << z;
        EXPECT_LE(p.x, 1.0f) << z;
        EXPECT_GE(p.y, 0.0f) << z;
        EXPECT_LE(p.y, 1.0f) << z;
        EXPECT_GT(p.z, 0.0f) << z;
        EXPECT_LT(p.z, 1.0f) << z;
      }
  // A caster high above the view, towards the light, still lands in the map's depth range.
  const glm::vec3 above = glm::vec3(0, 0, 0) - glm::normalize(kLight) * 60.0f;
  EXPECT_GT((f.lookup * glm::vec4(above, 1)).z, 0.0f);
}

TEST(ShadowFrame, KeepsItsSizeAndMovesInWholeTexels) {
  const int texels = 1024;
  const ShadowFrame a = FitShadowFrame(ViewFrom({14, 4, 0}, {0, 0, 0}), kLight, 50, texels);
  const ShadowFrame turned = FitShadowFrame(ViewFrom({14, 4, 0}, {0, 3, 9}), kLight, 50, texels);
  EXPECT_FLOAT_EQ(a.radius, turned.radius);
  // A fixed point seen from cameras a fraction of a texel apart: its place in the map
  // shifts by whole texels only (or not at all).
  const glm::vec4 point(1.3f, 0.2f, 7.7f, 1);
  const float u0 = (a.lookup * point).x * texels, v0 = (a.lookup * point).y * texels;
  for (float step : {0.013f, 0.21f, 0.37f, 1.9f, 12.3f}) {
    const ShadowFrame b = FitShadowFrame(ViewFrom({14, 4, step}, {0, 0, step}), kLight, 50, texels);
    const float du = (b.lookup * point).x * texels - u0, dv = (b.lookup * point).y * texels - v0;
    EXPECT_NEAR(du, std::round(du), 0.02f) << step;
    EXPECT_NEAR(dv, std::round(dv), 0.02f) << step;
  }
}

}  // namespace
}  // namespace eng
