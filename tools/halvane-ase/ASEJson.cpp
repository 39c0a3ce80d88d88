#include "tools/halvane-ase/ASEJson.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace halvane {

namespace {

// A small streaming writer: objects and arrays one member per line,
// "inline" arrays and objects (vectors, faces) on one line.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::FILE* out) : out_(out) {}

  void BeginObject(bool inlined = false) { Open('{', inlined); }
  void EndObject() { Close('}'); }
  void BeginArray(bool inlined = false) { Open('[', inlined); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key) {
    Separate();
    Quote(key);
    std::fputs(": ", out_);
    afterKey_ = true;
  }

  void String(std::string_view text) {
    Separate();
    Quote(text);
  }
  void Integer(long long value) {
    Separate();
    std::fprintf(out_, "%lld", value);
  }
  void Bool(bool value) {
    Separate();
    std::fputs(value ? "true" : "false", out_);
  }
  void Null() {
    Separate();
    std::fputs("null", out_);
  }
  // The shortest text that reads back as the same single; JSON has no
  // infinities or NaN, so they are written as null.
  void Real(float value) {
    if (!std::isfinite(value)) return Null();
    Separate();
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::fwrite(text, 1, static_cast<size_t>(result.ptr - text), out_);
  }

  void Field(std::string_view key, std::string_view value) {
    Key(key);
    String(value);
  }
  void Field(std::string_view key, int32_t value) {
    Key(key);
    Integer(value);
  }
  void Field(std::string_view key, float value) {
    Key(key);
    Real(value);
  }
  void Field(std::string_view key, bool value) {
    Key(key);
    Bool(value);
  }
  void Field(std::string_view key, const TVector3& v) {
    Key(key);
    Vector(v);
  }
  void Field(std::string_view key, const TColorRGBA& c) {
    Key(key);
    BeginArray(true);
    for (const float f : {c.r, c.g, c.b, c.a}) Real(f);
    EndArray();
  }
  void Vector(const TVector3& v) {
    BeginArray(true);
    Real(v.x);
    Real(v.y);
    Real(v.z);
    EndArray();
  }

 private:
  struct TLevel {
    bool inlined;
    bool empty = true;
  };

  void Quote(std::string_view text) {
    std::fputc('"', out_);
    const bool utf8 = IsUtf8(text);
    for (const char c : text) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        std::fputc('\\', out_);
        std::fputc(c, out_);
      } else if (u < 0x20 || (u >= 0x80 && !utf8)) {
        // Text that is not UTF-8 is taken as Latin-1, the 8-bit strings' likeliest code page.
        std::fprintf(out_, "\\u%04x", u);
      } else {
        std::fputc(c, out_);
      }
    }
    std::fputc('"', out_);
  }

  static bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const size_t length = c < 0x80           ? 1
                            : (c >> 5) == 0x6  ? 2
                            : (c >> 4) == 0xE  ? 3
                            : (c >> 3) == 0x1E ? 4
                                               : 0;
      if (length == 0 || i + length > text.size()) return false;
      for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
      i += length;
    }
    return true;
  }

  void Open(char bracket, bool inlined) {
    Separate();
    std::fputc(bracket, out_);
    levels_.push_back({inlined || (!levels_.empty() && levels_.back().inlined)});
  }
  void Close(char bracket) {
    const TLevel level = levels_.back();
    levels_.pop_back();
    if (!level.inlined && !level.empty) NewLine();
    std::fputc(bracket, out_);
    if (levels_.empty()) std::fputc('\n', out_);
  }
  // Before a value or key: a comma after the previous member and the line
  // break of a multi-line level; nothing right after a key.
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (levels_.empty()) return;
    TLevel& level = levels_.back();
    if (!level.empty) std::fputc(',', out_);
    if (level.inlined) {
      if (!level.empty) std::fputc(' ', out_);
    } else {
      NewLine();
    }
    level.empty = false;
  }
  void NewLine() {
    std::fputc('\n', out_);
    for (size_t i = 0; i < levels_.size(); ++i) std::fputs("  ", out_);
  }

  std::FILE* out_;
  std::vector<TLevel> levels_;
  bool afterKey_ = false;
};

void WriteVectors(TJsonWriter& json, std::string_view key, const std::vector<TVector3>* vectors) {
  json.Key(key);
  if (vectors == nullptr) return json.Null();
  json.BeginArray();
  for (const TVector3& v : *vectors) json.Vector(v);
  json.EndArray();
}

void WriteTriples(TJsonWriter& json, std::string_view key, const std::vector<TASETriple>* triples) {
  json.Key(key);
  if (triples == nullptr) return json.Null();
  json.BeginArray();
  for (const TASETriple& t : *triples) {
    json.BeginArray(true);
    for (const int32_t index : {t.A, t.B, t.C}) json.Integer(index);
    json.EndArray();
  }
  json.EndArray();
}

void WriteMap(TJsonWriter& json, const TASEMap& map) {
  json.BeginObject();
  json.Field("Name", map.Name);
  json.Field("MapClass", map.MapClass);
  json.Field("SubNo", map.SubNo);
  json.Field("Amount", map.Amount);
  json.Field("Bitmap", map.Bitmap);
  json.Field("MapType", map.MapType);
  json.Field("UOffset", map.UOffset);
  json.Field("VOffset", map.VOffset);
  json.Field("UTiling", map.UTiling);
  json.Field("VTiling", map.VTiling);
  json.Field("Angle", map.Angle);
  json.Field("Blur", map.Blur);
  json.Field("BlurOffset", map.BlurOffset);
  json.Field("NoiseAmount", map.NoiseAmount);
  json.Field("NoiseSize", map.NoiseSize);
  json.Field("NoiseLevel", map.NoiseLevel);
  json.Field("NoisePhase", map.NoisePhase);
  json.Field("BitmapFilter", map.BitmapFilter);
  json.EndObject();
}

void WriteMaterials(TJsonWriter& json, const std::vector<std::unique_ptr<TASEMaterial>>& materials);

void WriteMaterial(TJsonWriter& json, const TASEMaterial& material) {
  static const char* const kinds[ASEMapKindCount] = {
      "mkAmbient", "mkDiffuse",     "mkSpecular", "mkShine",   "mkShineStrength", "mkSelfIllum",
      "mkOpacity", "mkFilterColor", "mkBump",     "mkReflect", "mkRefract"};
  json.BeginObject();
  json.Field("Name", material.Name);
  json.Field("MaterialClass", material.MaterialClass);
  json.Field("Ambient", material.Ambient);
  json.Field("Diffuse", material.Diffuse);
  json.Field("Specular", material.Specular);
  json.Field("Shine", material.Shine);
  json.Field("ShineStrength", material.ShineStrength);
  json.Field("Transparency", material.Transparency);
  json.Field("WireSize", material.WireSize);
  json.Field("Shading", material.Shading);
  json.Field("XPFalloff", material.XPFalloff);
  json.Field("SelfIllum", material.SelfIllum);
  json.Field("Falloff", material.Falloff);
  json.Field("XPType", material.XPType);
  json.Key("Maps");
  json.BeginObject();
  for (int kind = 0; kind < ASEMapKindCount; ++kind) {
    const TASEMap* map = material.Maps[static_cast<size_t>(kind)].get();
    if (map == nullptr) continue;
    json.Key(kinds[kind]);
    WriteMap(json, *map);
  }
  json.EndObject();
  json.Key("SubMaterials");
  WriteMaterials(json, material.SubMaterials);
  json.EndObject();
}

// By material number; null for a number that never appeared.
void WriteMaterials(TJsonWriter& json, const std::vector<std::unique_ptr<TASEMaterial>>& materials) {
  json.BeginArray();
  for (const auto& material : materials) {
    if (material) {
      WriteMaterial(json, *material);
    } else {
      json.Null();
    }
  }
  json.EndArray();
}

void WriteNodeTM(TJsonWriter& json, const TASENodeTM& tm) {
  json.BeginObject();
  json.Field("Name", tm.Name);
  json.Field("InheritPos", tm.InheritPos);
  json.Field("InheritRot", tm.InheritRot);
  json.Field("InheritScl", tm.InheritScl);
  json.Key("Matrix");
  json.BeginArray(true);
  for (const float f : tm.Matrix) json.Real(f);
  json.EndArray();
  json.Field("Pos", tm.Pos);
  json.Field("RotAxis", tm.RotAxis);
  json.Field("RotAngle", tm.RotAngle);
  json.Field("Scale", tm.Scale);
  json.Field("ScaleAxis", tm.ScaleAxis);
  json.Field("ScaleAxisAngle", tm.ScaleAxisAngle);
  json.EndObject();
}

void WriteMesh(TJsonWriter& json, const TASEMesh& mesh) {
  json.BeginObject();
  json.Field("TimeValue", mesh.TimeValue);
  json.Field("NumVertex", mesh.NumVertex);
  json.Field("NumFaces", mesh.NumFaces);
  json.Field("NumTVertex", mesh.NumTVertex);
  json.Field("NumCVertex", mesh.NumCVertex);
  WriteVectors(json, "Vertices", mesh.VertexList ? &mesh.VertexList->Vertices : nullptr);
  json.Key("Faces");
  if (mesh.FaceList) {
    json.BeginArray();
    for (const TASEFace& face : mesh.FaceList->Faces) {
      json.BeginObject(true);
      json.Field("A", face.A);
      json.Field("B", face.B);
      json.Field("C", face.C);
      json.Field("EdgeAB", face.EdgeAB);
      json.Field("EdgeBC", face.EdgeBC);
      json.Field("EdgeCA", face.EdgeCA);
      json.Field("Smoothing", face.Smoothing);
      json.Field("MaterialID", face.MaterialID);
      json.EndObject();
    }
    json.EndArray();
  } else {
    json.Null();
  }
  WriteVectors(json, "TVertices", mesh.TVertexList ? &mesh.TVertexList->TVertices : nullptr);
  WriteVectors(json, "CVertices", mesh.CVertexList ? &mesh.CVertexList->CVertices : nullptr);
  WriteTriples(json, "TFaces", mesh.TFaceList ? &mesh.TFaceList->TFaces : nullptr);
  WriteTriples(json, "CFaces", mesh.CFaceList ? &mesh.CFaceList->CFaces : nullptr);
  WriteVectors(json, "FaceNormals", mesh.Normals ? &mesh.Normals->FaceNormals : nullptr);
  WriteVectors(json, "VertexNormals", mesh.Normals ? &mesh.Normals->VertexNormals : nullptr);
  json.EndObject();
}

void WriteGeomObject(TJsonWriter& json, const TASEGeomObject& object) {
  json.BeginObject();
  json.Field("Name", object.Name);
  json.Key("NodeTM");
  if (object.NodeTM) {
    WriteNodeTM(json, *object.NodeTM);
  } else {
    json.Null();
  }
  json.Key("Mesh");
  if (object.Mesh) {
    WriteMesh(json, *object.Mesh);
  } else {
    json.Null();
  }
  json.Field("MotionBlur", object.MotionBlur);
  json.Field("CastShadow", object.CastShadow);
  json.Field("RecvShadow", object.RecvShadow);
  json.Field("MaterialRef", object.MaterialRef);
  if (object.WireframeColor) {
    json.Field("WireframeColor", *object.WireframeColor);
  } else {
    json.Key("WireframeColor");
    json.Null();
  }
  json.EndObject();
}

void WriteGeomObjects(TJsonWriter& json, const std::vector<std::unique_ptr<TASEGeomObject>>& objects) {
  json.Key("GeomObjects");
  json.BeginArray();
  for (const auto& object : objects) WriteGeomObject(json, *object);
  json.EndArray();
}

}  // namespace

void WriteASEJson(std::FILE* out, const std::string& fileName, const TASEFile& file,
                  const std::string& error) {
  TJsonWriter json(out);
  json.BeginObject();
  json.Field("File", fileName);
  json.Field("Loaded", error.empty());
  if (!error.empty()) json.Field("Error", error);

  json.Key("Header");
  if (file.Header) {
    json.BeginObject(true);
    json.Field("Version", file.Header->Version);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("Comments");
  json.BeginArray();
  for (const auto& comment : file.Comments) json.String(comment->Content);
  json.EndArray();

  json.Key("Scene");
  if (file.Scene) {
    const TASEScene& scene = *file.Scene;
    json.BeginObject();
    json.Field("FileName", scene.FileName);
    json.Field("FirstFrame", scene.FirstFrame);
    json.Field("LastFrame", scene.LastFrame);
    json.Field("FrameSpeed", scene.FrameSpeed);
    json.Field("TicksPerFrame", scene.TicksPerFrame);
    json.Field("BackgroundStatic", scene.BackgroundStatic);
    json.Field("AmbientStatic", scene.AmbientStatic);
    json.EndObject();
  } else {
    json.Null();
  }

  json.Key("MaterialList");
  if (file.MaterialList) {
    WriteMaterials(json, file.MaterialList->Materials);
  } else {
    json.Null();
  }

  WriteGeomObjects(json, file.GeomObjects);
  json.Key("Groups");
  json.BeginArray();
  for (const auto& group : file.Groups) {
    json.BeginObject();
    json.Field("Name", group->Name);
    WriteGeomObjects(json, group->GeomObjects);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace halvane
