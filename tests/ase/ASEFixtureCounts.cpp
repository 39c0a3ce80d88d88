/*
 * Keeps one constant table of the real exports, built on the first call and handed to callers by
 * reference, so the tests share a single set of expected totals.
 */
#include "tests/ase/ASEFixtureCounts.h"

namespace halvane::test {

const std::vector<TASEFixtureCounts>& ASEFixtureCounts() {
  // Rows are positional: {"assimp_uv_transform.ase", 1, 1, 25, 32} is 25 vertices and 32 faces.
  static const std::vector<TASEFixtureCounts> counts{
      {"assimp_anim2_cameras_lights_crlf.ASE", 2, 0, 16, 24},
      {"assimp_motion_capture_helpers.ase", 26, 0, 1057, 2016},
      {"assimp_target_camera_anim_crlf.ase", 1, 0, 8, 12},
      {"assimp_uv_transform.ase", 1, 1, 25, 32},
      {"assimp_wuerfel_5mat_crlf.ASE", 5, 5, 40, 60},
      {"darkradiant_gauge_needle.ase", 1, 1, 12, 11},
      {"gfootball_hair_long01_cverts.ase", 1, 1, 51, 98},
      {"gfootball_pitch_4mat.ase", 4, 4, 100, 128},
      {"sandy_rhino_no_normals.ASE", 1, 1, 489, 973},
      {"scorched3d_tank2_nomat_crlf.ase", 4, 0, 55, 90},
      {"vega_ceilinglight2_submat_crlf.ase", 1, 2, 292, 492},
  };
  return counts;
}

}  // namespace halvane::test
