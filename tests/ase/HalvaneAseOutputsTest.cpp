// The halvane-ase tool's outputs, its JSON and its text report with every
// option, against outputs recorded from an earlier build: a change of the
// reader or of the JSON writer must leave them the same byte for byte. A
// model made for this, with every field the reader knows, is compared with
// its recorded outputs in full; the repository's own models and the shared
// real exports are compared by the SHA-256 of each output (what sha256sum
// prints for it), which keeps neither megabytes of JSON nor the exports'
// text in the repository.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/GLTestContext.h"
#include "tests/support/RunCommand.h"
#include "tests/support/Sha256.h"

namespace halvane::test {
namespace {

// Run in folder, with the model's path relative to it, so that the JSON's
// file name and the paths of the textures found do not depend on where the
// checkout lies.
TCommandResult RunToolIn(const std::string& folder, const std::string& options, const std::string& model) {
  // The && keeps the tool from running when the folder cannot be entered, and exec replaces the
  // shell, so the status returned is the tool's own. The options are left unquoted on purpose:
  // "--strict --materials --textures" has to reach the tool as three arguments, while the folder,
  // the tool and the model are quoted so that each stays one word.
  const std::string command = "cd " + ShellQuote(folder) + " && exec " + ShellQuote(HALVANE_ASE_TOOL) + " " +
                              options + " " + ShellQuote(model);
  // The command is quoted a second time as a whole, since -c takes the script as a single
  // argument; without it only "cd" would be the script.
  return RunCommand("/bin/sh", "-c " + ShellQuote(command));
}

// Reads in binary, so line ends are compared as they are stored. A file that cannot be opened
// gives an empty string rather than an error, and the comparison with the tool's output then
// reports the difference.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of the tool and what it has to give. A model has two rows, one for each form of output,
// because the status as well as the digest can differ between them.
struct TRecordedOutput {
  const char* model;    // relative to the folder it is run in
  const char* options;  // --json, or the report with every option
  // The exit status expected, which is 1 for some rows: a model that the tool turns down still has
  // its output recorded and compared.
  int status;
  const char* sha256;  // of the standard output
};

// Uses EXPECT and not ASSERT, so a mismatch does not stop the loop and one test run lists each row
// that changed. The status and the digest are checked separately: a run can keep its text and
// change its status, or the other way round.
void ExpectRecordedOutputs(const std::string& folder, const std::vector<TRecordedOutput>& recorded) {
  for (const TRecordedOutput& output : recorded) {
    const TCommandResult run = RunToolIn(folder, output.options, output.model);
    EXPECT_EQ(run.status, output.status) << output.model << " " << output.options;
    // A digest tells only that something changed, not where, so the message names the model and
    // the options needed to repeat the run and compare the texts.
    EXPECT_EQ(Sha256Hex(run.output), output.sha256)
        << output.model << " " << output.options
        << ": the output changed; compare it with that of the previous commit's halvane-ase";
  }
}

// Checks the hash helper itself against published digests, so that a failure in the recorded
// outputs below can be put down to the tool and not to the hashing.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the last block, which takes a second.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // One million bytes are exactly 15625 blocks of 64, so the padding and the length take a further
  // block of their own. This also covers a long run of blocks.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Compares the texts themselves and not digests, so a failure here shows the differing content.
// When the digests below change too, this is the test to read first.
TEST(HalvaneAseOutputs, EveryFieldModelGivesItsRecordedJsonAndReport) {
  // The folder holds the model and its recorded outputs, and is also the one the tool runs in, so
  // the model is passed by its bare name.
  const std::string folder = SourceDir() + "/tests/ase/outputs";
  const TCommandResult json = RunToolIn(folder, "--json", "every-field.ase");
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.output, ReadWhole(folder + "/every-field.json"));
  // The report is recorded with --strict, and the status must still be 0 for this model.
  const TCommandResult report = RunToolIn(folder, "--strict --materials --textures", "every-field.ase");
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.output, ReadWhole(folder + "/every-field.txt"));
}

// The paths are relative to the source folder and are passed to the tool as written. To record a
// digest anew, run the tool from that same folder with the same path and options, and hash its
// standard output alone.
TEST(HalvaneAseOutputs, RepositoryModelsGiveTheirRecordedOutputs) {
  // The two forms of one model need not agree on the status: submaterial-numbers-at-the-limit.ase
  // gives 0 with --json but 1 for the strict report, while submaterials.ase gives 1 for both. The
  // reports of comma.ase and small.ase share one digest, meaning that their text is the same byte
  // for byte, though their JSON differs.
  ExpectRecordedOutputs(
      SourceDir(),
      {
          {"Data/Models/pillars2.ASE", "--json", 0,
           "9a60a1e0207ce540ed6ab63e0bf9bb0228c00166a93b1b6120c1316d55831db1"},
          {"Data/Models/pillars2.ASE", "--strict --materials --textures", 0,
           "88dbfe5aaf9d3b5f2d5545018904d4be3336d2fd0120ffd27ccd935a27c72498"},
          {"Data/Examples/Courtyard/courtyard.ASE", "--json", 0,
           "b295fe4b5dd04612a83c4838bc95feb39a60a56ca579978bc7720869002f43c3"},
          {"Data/Examples/Courtyard/courtyard.ASE", "--strict --materials --textures", 0,
           "7a657e0f8cb21b5042eb92795115687312c64877bc83bbaee5b9060505017d70"},
          {"tests/e2e/models/cube.ASE", "--json", 0,
           "d6a64d70b612243bb29380dd9776b0010d368ccfb886ad473cc38f68eec3fa54"},
          {"tests/e2e/models/cube.ASE", "--strict --materials --textures", 0,
           "7a8d0bee493b4fff63159628086587cd84893a56fa676d2cae2920f16971f576"},
          {"fuzz/seeds/ase/comma.ase", "--json", 0,
           "5099b79953bdf372e2306c9829812c8224d1f3d57cf7b9217bfe61dcd04ad613"},
          {"fuzz/seeds/ase/comma.ase", "--strict --materials --textures", 0,
           "c33e2b2ae9abae99e8c48eac4b0a554b4fd10ac222e5e8b63f0a32f1aac362ba"},
          {"fuzz/seeds/ase/small.ase", "--json", 0,
           "80264a643369a5569a2298494a2bf4a4032908d4e89b1b5e84a66dbaa8bf6a73"},
          {"fuzz/seeds/ase/small.ase", "--strict --materials --textures", 0,
           "c33e2b2ae9abae99e8c48eac4b0a554b4fd10ac222e5e8b63f0a32f1aac362ba"},
          {"fuzz/seeds/ase/submaterials.ase", "--json", 1,
           "76d605bbf8b5e3c478124c9e602d05db0d4bf8692cdd01ac16478adca9115698"},
          {"fuzz/seeds/ase/submaterials.ase", "--strict --materials --textures", 1,
           "68e30862dcae9679aafc5f638e5e0bf1e2fe21388fd0004997c3efc6131c7304"},
          {"tests/fuzz/regressions/ase/submaterial-numbers-at-the-limit.ase", "--json", 0,
           "d9d6f8a2502144d5b9d171dff6fc54d188656f74f2be1037b5a3fd344dc83629"},
          {"tests/fuzz/regressions/ase/submaterial-numbers-at-the-limit.ase",
           "--strict --materials --textures", 1,
           "cea6ddd5fbc3d0fac80905c40f78998bb309e4e128a890a474289c2d927ceade"},
          {"tests/fuzz/regressions/ase/submaterials-cut-off.ase", "--json", 1,
           "8dac0df8459a0d634fee3852d7e35cac8ee801ee9c27f9f30e89e1e23bb6fb74"},
          {"tests/fuzz/regressions/ase/submaterials-cut-off.ase", "--strict --materials --textures", 1,
           "c9c855a83d75eb22134594aaddbf4e8f639fb43a675d263630966940a339a528"},
      });
}

// Covers files written by real exporters, several with CRLF line ends by their names. Unlike some
// of the repository's models, each of these must give status 0 in both forms, the strict report
// included.
TEST(HalvaneAseOutputs, RealExportsGiveTheirRecordedOutputs) {
  // Comes before anything is run, because the models lie in the shared fixtures folder and not in
  // the source folder.
  HALVANE_REQUIRE_FIXTURES();
  // Runs inside the folder of the exports, so the models are named without a directory. A new
  // export needs two rows, one with --json and one with the report options, recorded from this
  // folder.
  ExpectRecordedOutputs(FixturesDir() + "/ase",
                        {
                            {"assimp_anim2_cameras_lights_crlf.ASE", "--json", 0,
                             "ca8abe42304204dc8e6178e842e5dc520be603fb720d4cd9339a9b502fd87c8e"},
                            {"assimp_anim2_cameras_lights_crlf.ASE", "--strict --materials --textures", 0,
                             "be8dbc4f9c5d0a2d1454096efaa45df2341470893f70ddbb74540b1c54e4e88e"},
                            {"assimp_motion_capture_helpers.ase", "--json", 0,
                             "d626573320039280e1acf76e34286b19c55c1381ebdbaa8e4c8e11c17ce32489"},
                            {"assimp_motion_capture_helpers.ase", "--strict --materials --textures", 0,
                             "c44b4eeeb1b6b29480fa03168fbd30fbc517129e49e36603424a8311d2ab033a"},
                            {"assimp_target_camera_anim_crlf.ase", "--json", 0,
                             "d24496ab8eb9e995c78f651c6c88ef1519433bf32eb19b17599f5b0ca4a1a87d"},
                            {"assimp_target_camera_anim_crlf.ase", "--strict --materials --textures", 0,
                             "7b393a46168540914bda40caac7fd43e48afd6cbee1e39c546da5aa809c22989"},
                            {"assimp_uv_transform.ase", "--json", 0,
                             "38cd37c57f44290e62a130258ec81f001ae6ad5a3ec7b6bb8452b6e2f5f8e72b"},
                            {"assimp_uv_transform.ase", "--strict --materials --textures", 0,
                             "eddabbe47296d41600ccac9a044098721071c1ea4b4bad8acd001ab5d28a324d"},
                            {"assimp_wuerfel_5mat_crlf.ASE", "--json", 0,
                             "fb3cd4445bf00a4d7fd0ca779fec9a576c10d39fb903fc0aca15b1253d11605e"},
                            {"assimp_wuerfel_5mat_crlf.ASE", "--strict --materials --textures", 0,
                             "9f3e4dde457e66c145e42e5543cb3ee676f2230ed23c020f940afb1c38ca0bef"},
                            {"darkradiant_gauge_needle.ase", "--json", 0,
                             "0a4f648d61ee55f984767a70901a3147bbd11394b43f8d6b104457ccafc748bb"},
                            {"darkradiant_gauge_needle.ase", "--strict --materials --textures", 0,
                             "8ca5596bb66593015794cdf70209234f24fa0d4747df8a4e151fc479550ca892"},
                            {"gfootball_hair_long01_cverts.ase", "--json", 0,
                             "6bef99e571d48d336c1eb2f21e716daed6a0567043afeaa65aa3c49f68a1f3bf"},
                            {"gfootball_hair_long01_cverts.ase", "--strict --materials --textures", 0,
                             "78f5da67e91e30070db1d354d084494f0f7fba415da818a437649b64d49b69c9"},
                            {"gfootball_pitch_4mat.ase", "--json", 0,
                             "0ea13aaa6948fcf48ad38febeb2cd42030cb41fe7edc06e66c29f6b295a75009"},
                            {"gfootball_pitch_4mat.ase", "--strict --materials --textures", 0,
                             "9bad14fa06928c44e49cb27cbacf88f963cc68f0151d27202ced1bc11ff63b8b"},
                            {"sandy_rhino_no_normals.ASE", "--json", 0,
                             "d3eb0a391fefaff07cc63b30471a7db95d2c6076a6454091c7eeeb9794edb007"},
                            {"sandy_rhino_no_normals.ASE", "--strict --materials --textures", 0,
                             "74dd80d612c825b80074c48a433a6505c957b7f5a795cd06dc8cd6538b30c8b3"},
                            {"scorched3d_tank2_nomat_crlf.ase", "--json", 0,
                             "ce0f684ed74e4e34b273ad2ad0a979ce2166793b7f99a7892c4ab74feb19f4a9"},
                            {"scorched3d_tank2_nomat_crlf.ase", "--strict --materials --textures", 0,
                             "6439dba0361739eae0afbd6c4a3eeebf6875e43296aaeef56557f934f21b8658"},
                            {"vega_ceilinglight2_submat_crlf.ase", "--json", 0,
                             "e93f1d95422e31e9fe55a5828d27fec59f768beea7866d3dad4756d0a2bbdd2b"},
                            {"vega_ceilinglight2_submat_crlf.ase", "--strict --materials --textures", 0,
                             "447018cd9a286de840bb3108f530cc98f5a3cf4f7abb6553dfd9ea9b508f24de"},
                        });
}

}  // namespace
}  // namespace halvane::test
