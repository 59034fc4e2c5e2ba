#pragma once
// Reads materials/<name>.json:
//
//   { "shader": "lit",                      (default "lit")
//     "color": "#f2c200" | [r, g, b(, a)],  -> "_Color"
//     "emission": "#000000",                -> "_EmissionColor"
//     "texture": "asphalt",                 -> "_MainTex" (see Texture.h for names)
//     "textureScale": [4, 4], "textureOffset": [0, 0],
//     "floats":   { "_Glossiness": 0.3 },
//     "colors":   { "_RimColor": "#ffffff" },
//     "vectors":  { "_Wind": [1, 0, 0, 0] },
//     "textures": { "_DetailTex": "noise" | { "name": "noise", "scale": [8, 8], "offset": [0, 0] } },
//     "blend": "opaque" | "alpha" | "additive",
//     "cull": "back" | "front" | "off",
//     "queue": 2000 }
//
// A bad value is an error naming the file and the key; the rest of the file
// still loads. A file that is not JSON gives a magenta material, so the
// mistake shows. A missing shader is a warning and draws magenta.

#include <memory>
#include <string>

namespace engine {

class Material;

class MaterialLoader {
 public:
  // Null when there is no such file.
  static std::shared_ptr<Material> load(const std::string& name);
  // From JSON text already read; `label` names it in log lines.
  static std::shared_ptr<Material> fromText(const std::string& name, const std::string& text,
                                            const std::string& label);
};

}  // namespace engine
