// Writes a scene the way 3ds Max's ASCII exporter lays it out, down to the
// spacing of the face lines, so the engine's reader meets the real format.
#include "tools/make-assets/AseWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace halvane::assets {
namespace {

// Collects lines at the current block depth, one tab per level.
class TAseText {
 public:
  // The format attribute counts the hidden this as argument 1, so the format is 2 and the values
  // start at 3. The formatted text holds at most 511 bytes; vsnprintf cuts what goes beyond that.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The tabs go straight into text_, so depth takes no room from the buffer.
    text_.append(size_t(depth_), '\t');
    text_ += buffer;
    text_ += "\r\n";
  }
  void Open(const std::string& keyword) {
    // The keyword may carry its arguments, such as a material number or a quoted group name. It is
    // passed as a value, not as the format, so a percent sign in a name stays as it is.
    Line("%s {", keyword.c_str());
    ++depth_;
  }
  void Close() {
    // Lowered before the line is written, so the brace stands at the depth of the line that opened
    // the block. Every Close needs its Open: below zero, the cast in Line would turn the depth
    // into a huge tab count.
    --depth_;
    Line("}");
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int depth_ = 0;
};

// Four decimals as the exporter writes them, with no "-0.0000".
std::string Real(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", v);
  std::string s = buffer;
  // Compared after rounding, so a small negative such as -0.00003 is caught as well as a true
  // negative zero; -0.00006 rounds to -0.0001 and keeps its sign.
  if (s == "-0.0000") s = "0.0000";
  return s;
}

std::string Reals(const TVec3& v) {
  return Real(v.x) + "\t" + Real(v.y) + "\t" + Real(v.z);
}

// Rows 0 to 2 are the node's axes in world coordinates, row 3 its position.
struct TNodeAxes {
  // The defaults are the world's own axes, so a node written without axes has no rotation.
  TVec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// The axes must be perpendicular unit vectors: the angle is derived from their trace, and the
// scale is written as 1 whatever they hold.
void WriteNodeTM(TAseText& out, const std::string& name, const TVec3& position, const TNodeAxes& axes = {}) {
  out.Open("*NODE_TM");
  out.Line("*NODE_NAME \"%s\"", name.c_str());
  out.Line("*INHERIT_POS 0 0 0");
  out.Line("*INHERIT_ROT 0 0 0");
  out.Line("*INHERIT_SCL 0 0 0");
  out.Line("*TM_ROW0 %s", Reals(axes.x).c_str());
  out.Line("*TM_ROW1 %s", Reals(axes.y).c_str());
  out.Line("*TM_ROW2 %s", Reals(axes.z).c_str());
  out.Line("*TM_ROW3 %s", Reals(position).c_str());
  out.Line("*TM_POS %s", Reals(position).c_str());
  // The rotation as axis and angle; the matrix's columns are the axes' x, y
  // and z parts, so the skew parts below are those of the local-to-world turn.
  const double trace = axes.x.x + axes.y.y + axes.z.z;
  // A rotation's trace is 1 + 2 cos(angle): no turn gives 3 and angle 0, a quarter turn gives 1
  // and 1.5708. The clamp keeps a rounding error just past 1 or -1 from making acos return NaN.
  const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, (trace - 1) / 2)));
  TVec3 axis{0, 0, 0};
  // Without a turn the skew parts vanish and give no direction, so the axis stays zero. For a
  // quarter turn about z, with x = (0,1,0) and y = (-1,0,0), they are (0,0,2), which Unit makes
  // (0,0,1).
  if (angle > 1e-6) axis = Unit({axes.y.z - axes.z.y, axes.z.x - axes.x.z, axes.x.y - axes.y.x});
  out.Line("*TM_ROTAXIS %s", Reals(axis).c_str());
  out.Line("*TM_ROTANGLE %s", Real(angle).c_str());
  out.Line("*TM_SCALE %s", Reals({1, 1, 1}).c_str());
  out.Line("*TM_SCALEAXIS %s", Reals({0, 0, 0}).c_str());
  out.Line("*TM_SCALEAXISANG %s", Real(0).c_str());
  out.Close();
}

// The mesh's normals run parallel to its vertices, and face corners index both without a range
// check. The one material number is repeated on every face.
void WriteMesh(TAseText& out, const TMeshDef& mesh, int material) {
  out.Open("*MESH");
  out.Line("*TIMEVALUE 0");
  out.Line("*MESH_NUMVERTEX %zu", mesh.vertices.size());
  out.Line("*MESH_NUMFACES %zu", mesh.faces.size());
  out.Open("*MESH_VERTEX_LIST");
  for (size_t i = 0; i < mesh.vertices.size(); ++i)
    out.Line("*MESH_VERTEX %4zu\t%s", i, Reals(mesh.vertices[i]).c_str());
  out.Close();
  out.Open("*MESH_FACE_LIST");
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const TFaceDef& f = mesh.faces[i];
    out.Line(
        "*MESH_FACE %4zu:    A: %4d B: %4d C: %4d AB: %4d BC: %4d CA: %4d\t *MESH_SMOOTHING %d \t*MESH_MTLID "
        "%d",
        i, f.a, f.b, f.c, int(f.ab), int(f.bc), int(f.ca), f.smoothing, material);
  }
  out.Close();
  out.Line("*MESH_NUMTVERTEX %zu", mesh.tvertices.size());
  out.Open("*MESH_TVERTLIST");
  for (size_t i = 0; i < mesh.tvertices.size(); ++i)
    out.Line("*MESH_TVERT %zu\t%s", i, Reals(mesh.tvertices[i]).c_str());
  out.Close();
  // Each face has exactly one texture face, so the face count serves here too.
  out.Line("*MESH_NUMTVFACES %zu", mesh.faces.size());
  out.Open("*MESH_TFACELIST");
  // Texture faces reuse the corner indices of the mesh faces: corner 5 takes texture vertex 5. A
  // point that needs two texture positions must therefore be two vertices.
  for (size_t i = 0; i < mesh.faces.size(); ++i)
    out.Line("*MESH_TFACE %zu\t%d\t%d\t%d", i, mesh.faces[i].a, mesh.faces[i].b, mesh.faces[i].c);
  out.Close();
  out.Line("*MESH_NUMCVERTEX 0");
  out.Open("*MESH_NORMALS");
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const TFaceDef& f = mesh.faces[i];
    const TVec3& a = mesh.vertices[size_t(f.a)];
    // The corner order decides the side: a = (0,0,0), b = (1,0,0), c = (0,1,0) gives (0,0,1), and
    // swapping b and c turns it round. A face without area gets a zero normal.
    const TVec3 normal = Unit(Cross(Sub(mesh.vertices[size_t(f.b)], a), Sub(mesh.vertices[size_t(f.c)], a)));
    out.Line("*MESH_FACENORMAL %zu\t%s", i, Reals(normal).c_str());
    // Corner normals come from the mesh as given; neither the face normal nor the smoothing number
    // changes them.
    for (const int corner : {f.a, f.b, f.c})
      out.Line("\t*MESH_VERTEXNORMAL %d\t%s", corner, Reals(mesh.normals[size_t(corner)]).c_str());
  }
  out.Close();
  out.Close();
}

// The pivot goes only into the node's transform; the vertices are written as they are, not shifted
// by it.
void WriteGeomObject(TAseText& out, const TGeomObjectDef& object, const std::string& parent) {
  out.Open("*GEOMOBJECT");
  out.Line("*NODE_NAME \"%s\"", object.name.c_str());
  if (!parent.empty()) out.Line("*NODE_PARENT \"%s\"", parent.c_str());
  WriteNodeTM(out, object.name, object.pivot);
  WriteMesh(out, object.mesh, object.material);
  out.Line("*PROP_MOTIONBLUR 0");
  out.Line("*PROP_CASTSHADOW 1");
  out.Line("*PROP_RECVSHADOW 1");
  out.Line("*MATERIAL_REF %d", object.material);
  out.Close();
}

void WriteMaterial(TAseText& out, size_t index, const TMaterialDef& material) {
  out.Open("*MATERIAL " + std::to_string(index));
  out.Line("*MATERIAL_NAME \"%s\"", material.name.c_str());
  out.Line("*MATERIAL_CLASS \"Standard\"");
  out.Line("*MATERIAL_AMBIENT %s", Reals(material.ambient).c_str());
  out.Line("*MATERIAL_DIFFUSE %s", Reals(material.diffuse).c_str());
  out.Line("*MATERIAL_SPECULAR %s", Reals(material.specular).c_str());
  out.Line("*MATERIAL_SHINE %s", Real(material.shine).c_str());
  out.Line("*MATERIAL_SHINESTRENGTH %s", Real(material.shineStrength).c_str());
  out.Line("*MATERIAL_TRANSPARENCY %s", Real(0).c_str());
  out.Line("*MATERIAL_WIRESIZE %s", Real(1).c_str());
  out.Line("*MATERIAL_SHADING Blinn");
  out.Line("*MATERIAL_XP_FALLOFF %s", Real(0).c_str());
  out.Line("*MATERIAL_SELFILLUM %s", Real(0).c_str());
  out.Line("*MATERIAL_FALLOFF In");
  out.Line("*MATERIAL_XP_TYPE Filter");
  out.Open("*MAP_DIFFUSE");
  // Map numbers start at 1, so material 0 has "Map #1".
  out.Line("*MAP_NAME \"Map #%zu\"", index + 1);
  out.Line("*MAP_CLASS \"Bitmap\"");
  out.Line("*MAP_SUBNO 1");
  out.Line("*MAP_AMOUNT %s", Real(1).c_str());
  out.Line("*BITMAP \"%s\"", material.bitmap.c_str());
  out.Line("*MAP_TYPE Screen");
  out.Line("*UVW_U_OFFSET %s", Real(0).c_str());
  out.Line("*UVW_V_OFFSET %s", Real(0).c_str());
  out.Line("*UVW_U_TILING %s", Real(1).c_str());
  out.Line("*UVW_V_TILING %s", Real(1).c_str());
  out.Line("*UVW_ANGLE %s", Real(0).c_str());
  out.Line("*UVW_BLUR %s", Real(1).c_str());
  out.Line("*UVW_BLUR_OFFSET %s", Real(0).c_str());
  out.Line("*UVW_NOUSE_AMT %s", Real(1).c_str());
  out.Line("*UVW_NOISE_SIZE %s", Real(1).c_str());
  out.Line("*UVW_NOISE_LEVEL 1");
  out.Line("*UVW_NOISE_PHASE %s", Real(0).c_str());
  out.Line("*BITMAP_FILTER Pyramidal");
  out.Close();
  out.Close();
}

void WriteLight(TAseText& out, const TLightDef& light) {
  out.Open("*LIGHTOBJECT");
  out.Line("*NODE_NAME \"%s\"", light.name.c_str());
  out.Line("*LIGHT_TYPE Omni");
  WriteNodeTM(out, light.name, light.position);
  out.Line("*LIGHT_SHADOWS Off");
  out.Line("*LIGHT_USELIGHT 1");
  out.Line("*LIGHT_SPOTSHAPE Circle");
  out.Line("*LIGHT_USEGLOBAL 0");
  out.Line("*LIGHT_ABSMAPBIAS 0");
  out.Line("*LIGHT_OVERSHOOT 0");
  out.Open("*LIGHT_SETTINGS");
  out.Line("*TIMEVALUE 0");
  out.Line("*LIGHT_COLOR %s", Reals(light.colour).c_str());
  out.Line("*LIGHT_INTENS %s", Real(light.intensity).c_str());
  out.Line("*LIGHT_ASPECT %s", Real(-1).c_str());
  out.Line("*LIGHT_TDIST %s", Real(-1).c_str());
  out.Line("*LIGHT_MAPBIAS %s", Real(1).c_str());
  out.Line("*LIGHT_MAPRANGE %s", Real(4).c_str());
  out.Line("*LIGHT_MAPSIZE 512");
  out.Line("*LIGHT_RAYBIAS %s", Real(0).c_str());
  out.Close();
  out.Close();
}

// A target camera looks down its local -z with its local y up.
void WriteCamera(TAseText& out, const TCameraDef& camera) {
  out.Open("*CAMERAOBJECT");
  out.Line("*NODE_NAME \"%s\"", camera.name.c_str());
  out.Line("*CAMERA_TYPE Target");
  TNodeAxes axes;
  // Points from the target back to the camera, because the view runs along -z.
  axes.z = Unit(Sub(camera.position, camera.target));
  // Crossing with world up keeps x level, so the camera does not roll. The view must not be
  // vertical, where this product is zero. From (0,-10,0) towards the origin, z is (0,-1,0), x is
  // (1,0,0) and y becomes (0,0,1).
  axes.x = Unit(Cross({0, 0, 1}, axes.z));
  // Already of unit length, as z and x are perpendicular unit vectors.
  axes.y = Cross(axes.z, axes.x);
  WriteNodeTM(out, camera.name, camera.position, axes);
  // The target is a second transform inside the same camera block, without rotation.
  WriteNodeTM(out, camera.name + ".Target", camera.target);
  out.Open("*CAMERA_SETTINGS");
  out.Line("*TIMEVALUE 0");
  out.Line("*CAMERA_NEAR %s", Real(0).c_str());
  out.Line("*CAMERA_FAR %s", Real(1000).c_str());
  out.Line("*CAMERA_FOV %s", Real(camera.fov).c_str());
  const TVec3 d = Sub(camera.target, camera.position);
  out.Line("*CAMERA_TDIST %s", Real(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)).c_str());
  out.Close();
  out.Close();
}

}  // namespace

// A zero vector comes back unchanged instead of being divided by zero.
TVec3 Unit(const TVec3& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0 ? Times(v, 1 / length) : v;
}

TMaterialDef MakeMaterial(const std::string& name, const TVec3& diffuse, double shine,
                          const std::string& bitmap) {
  // The values are positional, so their order must follow the members of TMaterialDef. A diffuse
  // part of 0.5 gives 0.3 in the darker colour before it, and a shine of 0.4 is followed by 0.2.
  return {name, Times(diffuse, 0.6), diffuse, {0.9, 0.9, 0.9}, shine, shine / 2, bitmap};
}

std::string WriteAse(const TSceneDef& scene) {
  TAseText out;
  out.Line("*3DSMAX_ASCIIEXPORT\t200");
  // The date comes from the scene, not from the clock, so writing the same scene again does not
  // change this line.
  out.Line("*COMMENT \"AsciiExport Version  2.00 - %s\"", scene.exportDate.c_str());
  out.Open("*SCENE");
  out.Line("*SCENE_FILENAME \"%s\"", scene.fileName.c_str());
  out.Line("*SCENE_FIRSTFRAME 0");
  out.Line("*SCENE_LASTFRAME 100");
  out.Line("*SCENE_FRAMESPEED 30");
  out.Line("*SCENE_TICKSPERFRAME 160");
  out.Line("*SCENE_BACKGROUND_STATIC %s", Reals({0, 0, 0}).c_str());
  out.Line("*SCENE_AMBIENT_STATIC %s", Reals({0.0431, 0.0431, 0.0431}).c_str());
  out.Close();
  out.Open("*MATERIAL_LIST");
  out.Line("*MATERIAL_COUNT %zu", scene.materials.size());
  // A material's number is its position in this list, which is what an object's material number
  // has to refer to.
  for (size_t i = 0; i < scene.materials.size(); ++i) WriteMaterial(out, i, scene.materials[i]);
  out.Close();
  for (const TGeomObjectDef& object : scene.objects) WriteGeomObject(out, object, "");
  WriteLight(out, scene.light);
  for (const TGroupDef& group : scene.groups) {
    out.Open("*GROUP \"" + group.name + "\"");
    WriteNodeTM(out, group.name, group.pivot);
    // Grouped objects are nested in the group's block and also name it as their parent; the loose
    // ones above pass an empty parent, which leaves that line out.
    for (const TGeomObjectDef& object : group.objects) WriteGeomObject(out, object, group.name);
    out.Close();
  }
  WriteCamera(out, scene.camera);
  return out.Text();
}

}  // namespace halvane::assets
