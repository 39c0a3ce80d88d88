// Runs the halvane-ase tool on small generated files and on the real
// exports, and checks its report, its JSON and its exit status.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/ase/ASEFixtureCounts.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/RunCommand.h"

namespace halvane::test {
namespace {

// These tests drive the command-line tool as a separate process and compare what it prints and the
// status it exits with. A model is written as text into a temporary folder, its path goes on a
// command line, and the captured output is matched whole, by its start, by its end or by parts.
// One shared mesh and one small model feed several tests, so a change to either moves the counts
// expected in each of them. Exit status 0 stands for a loaded file, 1 for a failed load or a
// strict refusal, and 2 for a wrong command line.
TCommandResult RunTool(const std::string& arguments) {
  return RunCommand(HALVANE_ASE_TOOL, arguments);
}

// The stream is a temporary, closed at the end of its statement, so the whole text is on disk
// before the tool starts. Binary mode keeps every byte as given, zero bytes and bytes above 0x7F
// included. A second call with the same path replaces the file.
std::string WriteModel(const std::string& name, const std::string& text) {
  const std::string path = TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// One triangle that the report counts as 3 vertices, 1 face, 2 tvertices and 2 normals: the
// normals are the two vertex normals, and the face normal is not among them.
const char* const kMesh = R"(
		*MESH_NUMVERTEX 3
		*MESH_NUMFACES 1
		*MESH_VERTEX_LIST {
			*MESH_VERTEX 0 0 0 0
			*MESH_VERTEX 1 1 0 0
			*MESH_VERTEX 2 0 1 0
		}
		*MESH_FACE_LIST {
			*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0
		}
		*MESH_TVERTLIST { *MESH_TVERT 0 0 0 0 *MESH_TVERT 1 1 0 0 }
		*MESH_NORMALS {
			*MESH_FACENORMAL 0 0 0 1
				*MESH_VERTEXNORMAL 0 0 0 1
				*MESH_VERTEXNORMAL 1 0 0 1
		})";

// Four objects, two of them with the mesh above, give the totals of 6 vertices and 2 faces. The
// grouped object stands before NoMesh in the text so that file order and draw order differ. The
// second material is an empty block and still counts.
std::string SmallModel() {
  return "*3DSMAX_ASCIIEXPORT 200\n*COMMENT \"AsciiExport Version 2.00\"\n"
         "*MATERIAL_LIST { *MATERIAL_COUNT 2 *MATERIAL 0 { *MATERIAL_NAME \"Stone\" "
         "*MAP_DIFFUSE { *BITMAP \"C:\\maps\\stone.jpg\" } } *MATERIAL 1 { } }\n" +
         GeomObject("Floor Plate", kMesh, "*MATERIAL_REF 1") + GeomObject("Empty", "") +
         "*GROUP \"Pillars\" {\n" + GeomObject("W\xfcrfel", kMesh) + "}\n" +
         "*GEOMOBJECT { *NODE_NAME \"NoMesh\" }\n";
}

TEST(HalvaneAseTool, PrintsEveryObjectInDrawOrderThenTotals) {
  const std::string path = WriteModel("small.ase", SmallModel());
  const TCommandResult run = RunTool(path);
  // Objects outside groups come first and the group's object last, although NoMesh is written
  // after the group. An object without a material reference prints material 0.
  EXPECT_EQ(run.output,
            "object Floor Plate vertices 3 faces 1 tvertices 2 normals 2 material 1\n"
            "object Empty vertices 0 faces 0 tvertices 0 normals 0 material 0\n"
            "object NoMesh vertices 0 faces 0 tvertices 0 normals 0 material 0\n"
            "object W\xfcrfel vertices 3 faces 1 tvertices 2 normals 2 material 0\n"
            "total objects 4 groups 1 materials 2 vertices 6 faces 2\n"
            "ok\n");
  EXPECT_EQ(run.status, 0);
}

TEST(HalvaneAseTool, FailureListsWhatWasReadAndGivesStatusOne) {
  // The surplus bracket comes after both objects are complete, so both are still listed and
  // counted before the failure line.
  const TCommandResult broken =
      RunTool(WriteModel("broken.ase", GeomObject("Half", kMesh) + "*GEOMOBJECT { *NODE_NAME \"B\" } }"));
  EXPECT_EQ(broken.output,
            "object Half vertices 3 faces 1 tvertices 2 normals 2 material 0\n"
            "object B vertices 0 faces 0 tvertices 0 normals 0 material 0\n"
            "total objects 2 groups 0 materials 0 vertices 3 faces 1\n"
            "failed: Brackets do not match!\n");
  EXPECT_EQ(broken.status, 1);

  const TCommandResult negative = RunTool(WriteModel("negative.ase", "*MATERIAL_LIST { *MATERIAL -3 { } }"));
  EXPECT_EQ(negative.output,
            "total objects 0 groups 0 materials 0 vertices 0 faces 0\n"
            "failed: Negative material number! (Token: \"-3\")\n");
  EXPECT_EQ(negative.status, 1);

  const std::string missing = TempDir() + "/missing.ase";
  const TCommandResult absent = RunTool(missing);
  // rfind with position 0 can match only at the start, so this is a prefix test: whatever follows
  // the quoted path is left open, and the output is shown if the test fails.
  EXPECT_EQ(absent.output.rfind(
                "total objects 0 groups 0 materials 0 vertices 0 faces 0\nfailed: Cannot open file \"" +
                    missing + "\"",
                0),
            0u)
      << absent.output;
  EXPECT_EQ(absent.status, 1);

  // Status 2 keeps a wrong number of files apart from a file that fails to load, which gives 1.
  EXPECT_EQ(RunTool("").status, 2) << "no file named";
  EXPECT_EQ(RunTool("a.ase b.ase").status, 2) << "two files named";
}

// Names and messages come from the file: their control bytes must not reach
// the terminal as they are.
TEST(HalvaneAseTool, ControlBytesInNamesAndMessagesPrintEscaped) {
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x9b
  // and the 2 would be read as one number. Byte 0xFC is the contrast, a printable letter that must
  // come through unchanged.
  const std::string name =
      "Red\x1b[31m\x07\x7f\x9b"
      "2J\xfc";
  const TCommandResult run =
      RunTool(WriteModel("escapes.ase", GeomObject(name, "") + "*MATERIAL_LIST { *MATERIAL \x1b-1 { } }"));
  EXPECT_EQ(run.output,
            "object Red\\x1B[31m\\x07\\x7F\\x9B2J\xfc vertices 0 faces 0 tvertices 0 normals 0 material 0\n"
            "total objects 1 groups 0 materials 0 vertices 0 faces 0\n"
            "failed: '\\x1B-1' is not a valid integer value\n");
  EXPECT_EQ(run.status, 1);
}

// A FIFO, folder or device named as the model fails at once with the reason.
TEST(HalvaneAseTool, SpecialFilesFailWithoutWaiting) {
  const std::string dir = TempDir();
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // tool that simply opened it would hang the test. Reading /dev/zero to its end would never
  // finish either.
  ASSERT_EQ(mkfifo((dir + "/fifo.ase").c_str(), 0644), 0);
  // The list needs one pair type throughout, which is why the device path is made a std::string
  // like the other two.
  for (const auto& [path, reason] :
       {std::pair{dir + "/fifo.ase", "a FIFO, not a file"}, std::pair{dir, "a folder, not a file"},
        std::pair{std::string("/dev/zero"), "a device, not a file"}}) {
    const TCommandResult run = RunTool(ShellQuote(path));
    EXPECT_EQ(run.output,
              "total objects 0 groups 0 materials 0 vertices 0 faces 0\nfailed: Cannot open file \"" + path +
                  "\": " + reason + "\n");
    EXPECT_EQ(run.status, 1) << path;
  }
}

// Whether text is one JSON value as far as its brackets, strings and escapes
// go: enough to catch a missing comma or an unescaped character.
bool LooksLikeJson(const std::string& text) {
  // The stack holds the brackets still open, innermost last. The variable previous is the last
  // character outside strings that is neither space nor newline; after a string it is still the
  // opening quote.
  std::string stack;
  bool inString = false;
  char previous = ' ';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The cast matters where char is signed: byte 0xFC would be negative there and be taken for
      // a control character.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    // Refuses an empty place, as in [,1] or [1,,2]; the check at the closing bracket refuses [1,].
    if (c == ',' && (previous == ',' || previous == '{' || previous == '[')) return false;
    if (c == '{' || c == '[') stack += c;
    if (c == '}' || c == ']') {
      // The empty test must come first, since back() on an empty string is undefined. For "{]" the
      // top is '{' where '[' is needed, so the text is refused.
      if (stack.empty() || stack.back() != (c == '}' ? '{' : '[')) return false;
      if (previous == ',') return false;
      stack.pop_back();
    }
    if (c != ' ' && c != '\n') previous = c;
  }
  // The last character must be '}', so empty text and a top-level array are refused, while a final
  // newline does no harm.
  return stack.empty() && !inString && previous == '}';
}

TEST(HalvaneAseTool, JsonHoldsTheWholeDocument) {
  const TCommandResult run = RunTool("--json " + WriteModel("small.ase", SmallModel()));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(LooksLikeJson(run.output)) << run.output;
  for (const char* part :
       {"\"Loaded\": true", "\"Header\": {\"Version\": \"200\"}",
        "\"Comments\": [\n    \"AsciiExport Version 2.00\"\n  ]", "\"Bitmap\": \"C:\\\\maps\\\\stone.jpg\"",
        "\"Name\": \"Floor Plate\"", "\"Name\": \"W\\u00fcrfel\"", "\"MaterialRef\": 1",
        "{\"A\": 0, \"B\": 1, \"C\": 2, \"EdgeAB\": true, \"EdgeBC\": true, \"EdgeCA\": true, "
        "\"Smoothing\": 0, \"MaterialID\": 0}",
        "[0, 1, 0]", "\"Mesh\": null", "\"Scene\": null", "\"FaceNormals\": [\n"})
    EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;

  // 1e3 is refused because the frame must be a plain integer. The scene's file name, read before
  // it, must still be in the output beside the error.
  const TCommandResult failed =
      RunTool("--json " + WriteModel("bad.ase", "*SCENE { *SCENE_FILENAME \"x\" *SCENE_LASTFRAME 1e3 }"));
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(LooksLikeJson(failed.output)) << failed.output;
  EXPECT_NE(failed.output.find("\"Loaded\": false,\n  \"Error\": \"'1e3' is not a valid integer value\""),
            std::string::npos)
      << failed.output;
  EXPECT_NE(failed.output.find("\"FileName\": \"x\""), std::string::npos) << failed.output;
}

// The reader takes any text; the tool says when a file does not look like
// an export, keeps its output and status, and fails only with --strict.
TEST(HalvaneAseTool, FilesThatAreNoExportGetAWarningAndFailOnlyWhenStrict) {
  const std::string header = "warning: no export header: this may not be an ASE export\n";
  const std::string empty = "warning: no geometry: no object of the file has a face\n";
  // Each case gives the warnings expected, header first. The JPEG text is built with its length,
  // 11, because its zero bytes would otherwise end it after four.
  const struct {
    const char* what;
    std::string text;
    std::string warnings;
  } cases[] = {
      {"a text file", "Dear reader,\nthis is a letter.\n", header + empty},
      {"an empty file", "", header + empty},
      {"a JPEG's first bytes", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), header + empty},
      {"a header and nothing else", "*3DSMAX_ASCIIEXPORT 200\n", empty},
      {"a model without its header", GeomObject("Tri", kMesh), header},
      {"a model", SmallModel(), ""},
  };
  for (const auto& c : cases) {
    const std::string path = WriteModel("doubt.ase", c.text);
    // Standard error alone, through a shell of its own (RunCommand drops it).
    const TCommandResult run = RunCommand(
        "sh", "-c " + ShellQuote(ShellQuote(HALVANE_ASE_TOOL) + " " + ShellQuote(path) + " 2>&1 >/dev/null"));
    EXPECT_EQ(run.output, c.warnings) << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
    const TCommandResult quiet = RunTool(ShellQuote(path) + " 2>/dev/null");
    EXPECT_EQ(quiet.output.substr(quiet.output.size() - 3), "ok\n")
        << c.what << ": the output stays as it was";
    // A single warning is enough for status 1, so only the complete model passes.
    EXPECT_EQ(RunTool("--strict " + ShellQuote(path) + " 2>/dev/null").status, c.warnings.empty() ? 0 : 1)
        << c.what;
  }
  // The model itself would pass, so status 2 comes from the repeated option alone.
  EXPECT_EQ(
      RunTool("--strict --strict " + ShellQuote(WriteModel("m.ase", SmallModel())) + " 2>/dev/null").status,
      2);
}

// --materials lists materials and sub-materials with their bitmaps;
// --textures says where the program would find each bitmap, from the folder
// it runs in: Data/Textures/, then beside the model, in any letter case and
// with the extensions tried for a name without one.
TEST(HalvaneAseTool, MaterialsAndWhereTheirTexturesWouldBeFound) {
  const std::string dir = TempDir();
  std::filesystem::create_directories(dir + "/Data/Textures");
  std::filesystem::create_directories(dir + "/model");
  // The material asks for stone.jpg, so finding this file depends on ignoring letter case.
  std::ofstream(dir + "/Data/Textures/Stone.JPG") << "x";
  // The material names only gauge, so this file is found by trying extensions, and only in the
  // model's folder.
  std::ofstream(dir + "/model/gauge.png") << "x";
  const std::string model = dir + "/model/m.ase";
  std::ofstream(model, std::ios::binary) << R"(*3DSMAX_ASCIIEXPORT 200
*MATERIAL_LIST {
  *MATERIAL 0 { *MATERIAL_NAME "Stone" *MATERIAL_CLASS "Standard" *MAP_DIFFUSE { *BITMAP "C:\maps\stone.jpg" } }
  *MATERIAL 1 { *MATERIAL_NAME "Multi"
    *SUBMATERIAL 0 { *MATERIAL_NAME "Plain" }
    *SUBMATERIAL 1 { *MATERIAL_NAME "Gauge" *MAP_DIFFUSE { *BITMAP "//base/gauge" } }
    *SUBMATERIAL 2 { *MATERIAL_NAME "Lost" *MAP_DIFFUSE { *BITMAP "lost.tga" } } }
}
)" + GeomObject("Tri", kMesh, "*MATERIAL_REF 1");
  // From the folder the model's Data/ is in, standard error dropped.
  const TCommandResult run =
      RunCommand("sh", "-c " + ShellQuote("cd " + ShellQuote(dir) + " && " + ShellQuote(HALVANE_ASE_TOOL) +
                                          " --materials --textures model/m.ase"));
  EXPECT_EQ(run.status, 0);
  // Material 1 prints as Lost with lost.tga, not as Multi: its sub-materials' values also land on
  // the material itself, and the last one stays. Sub-materials print as parent.number and are left
  // out of the total of 2. Texture lines use the bitmap's name without its folder, and Plain,
  // having no bitmap, gets none.
  EXPECT_EQ(run.output,
            "object Tri vertices 3 faces 1 tvertices 2 normals 2 material 1\n"
            "material 0 Stone class Standard bitmap C:\\maps\\stone.jpg\n"
            "material 1 Lost class  bitmap lost.tga\n"
            "material 1.0 Plain class  bitmap none\n"
            "material 1.1 Gauge class  bitmap //base/gauge\n"
            "material 1.2 Lost class  bitmap lost.tga\n"
            "texture stone.jpg for material 0 found Data/Textures/Stone.JPG\n"
            "texture lost.tga for material 1 missing\n"
            "texture gauge for material 1.1 found model/gauge.png\n"
            "texture lost.tga for material 1.2 missing\n"
            "total objects 1 groups 0 materials 2 vertices 3 faces 1\nok\n");
  const TCommandResult json = RunTool("--json " + ShellQuote(model));
  EXPECT_NE(json.output.find("\"SubMaterials\": [\n"), std::string::npos) << json.output;
  EXPECT_NE(json.output.find("\"Name\": \"Gauge\""), std::string::npos);
}

TEST(HalvaneAseTool, EveryFixtureLoadsWithItsStatedCounts) {
  HALVANE_REQUIRE_FIXTURES();
  for (const TASEFixtureCounts& fixture : ASEFixtureCounts()) {
    const std::string path = FixturesDir() + "/ase/" + fixture.name;
    const TCommandResult run = RunTool(path);
    EXPECT_EQ(run.status, 0) << fixture.name;
    const std::string totals = "total objects " + std::to_string(fixture.objects) + " groups 0 materials " +
                               std::to_string(fixture.materials) + " vertices " +
                               std::to_string(fixture.vertices) + " faces " + std::to_string(fixture.faces) +
                               "\nok\n";
    // This has to stop the test, not just record a failure: with shorter output the unsigned
    // subtraction below would wrap round and substr would throw.
    ASSERT_GE(run.output.size(), totals.size()) << fixture.name;
    EXPECT_EQ(run.output.substr(run.output.size() - totals.size()), totals) << fixture.name;

    const TCommandResult json = RunTool("--json " + path);
    EXPECT_EQ(json.status, 0) << fixture.name;
    EXPECT_TRUE(LooksLikeJson(json.output)) << fixture.name;
  }
}

}  // namespace
}  // namespace halvane::test
