// Frames of the battle's view against raw OpenGL in the same window and the same run: N unit boxes on
// a grid under the battle camera (at (5, 50, 0), pitched 80 degrees), 10 materials, one directional
// light. The engine draws them plain, with four shadow cascades, and with shadows, Bloom and FXAA2;
// the anchor draws the same boxes with one instanced draw per material and the same light.
// Prints frames per second, draws and allocations per frame and the ratio to the anchor.
// Run under Xvfb at 1024x768: xvfb-run -a -s "-screen 0 1024x768x24" ./bench_render

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Scene.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace Urho3D;

namespace
{
// Atomic because any thread may allocate. The initial value is a constant, so the counter is ready
// for allocations made during static initialization; RunEngine reads only differences of it.
std::atomic<unsigned long long> allocations{0};
}

// Every allocation of the program is counted, to show what one frame of an unchanged scene allocates.
// Under AddressSanitizer the sanitizer's own allocator must stay in charge (libraries then pair its
// operator new with our free), so the count reads 0 there.
#if !defined(__SANITIZE_ADDRESS__)
// GCC cannot see that these operators pair malloc with free themselves and warns at every inlined delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// A request for zero bytes becomes one byte, because malloc(0) may return null while operator new
// must return a usable pointer or throw.
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Repeats the scalar form instead of calling it, so an array allocation is counted once.
void* operator new[](std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The plain, array and sized forms are replaced together, since all of this memory comes from
// malloc and must go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;
const unsigned NUM_MATERIALS = 10;
// The direction in which the light travels. The engine's light node takes it as it is, while the
// anchor's shader wants the direction towards the light and gets it negated.
const Vector3 LIGHT_DIRECTION = Vector3(0.4f, -1.0f, 0.6f).Normalized();
const float AMBIENT = 0.25f;
// Background of both sides: the zone's fog color in the engine and the clear color in the anchor.
const Color FOG_COLOR(0.5f, 0.5f, 0.5f);

using Clock = std::chrono::steady_clock;

// Both sides take their colors from here, so material i looks the same in each. The index wraps:
// 12 gives entry 2, the blue one.
Color MaterialColor(unsigned index)
{
    static const Color colors[NUM_MATERIALS] = {Color(0.9f, 0.2f, 0.2f), Color(0.2f, 0.9f, 0.2f),
        Color(0.2f, 0.2f, 0.9f), Color(0.9f, 0.9f, 0.2f), Color(0.9f, 0.2f, 0.9f), Color(0.2f, 0.9f, 0.9f),
        Color(0.9f, 0.6f, 0.2f), Color(0.6f, 0.2f, 0.9f), Color(0.7f, 0.7f, 0.7f), Color(0.3f, 0.5f, 0.2f)};
    return colors[index % NUM_MATERIALS];
}

/// A unit cube: position, normal and texture coordinate per vertex; faces wound clockwise from outside.
void BoxData(std::vector<float>& vertices, std::vector<unsigned short>& indices)
{
    const Vector3 normals[6] = {Vector3::RIGHT, Vector3::LEFT, Vector3::UP, Vector3::DOWN, Vector3::FORWARD,
        Vector3::BACK};
    for (const Vector3& normal : normals)
    {
        // The helper axis must not be parallel to the normal, or the projection on the next line
        // would leave a zero vector. The top and bottom faces therefore start from RIGHT and the
        // others from UP.
        Vector3 u = std::fabs(normal.y_) > 0.5f ? Vector3::RIGHT : Vector3::UP;
        u = (u - normal * u.DotProduct(normal)).Normalized() * 0.5f;
        // u and v are half edges lying in the face. For the RIGHT face u is (0, 0.5, 0) and v is
        // (0, 0, -0.5), so its first corner is (0.5, -0.5, -0.5).
        Vector3 v = u.CrossProduct(normal).Normalized() * 0.5f;
        Vector3 center = normal * 0.5f;
        const Vector3 corners[4] = {center - u + v, center + u + v, center + u - v, center - u - v};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Eight floats make one vertex, so the second face finds 32 floats and starts at index 4.
        // Faces share no vertices because their normals differ, which gives 24 vertices and 36
        // indices.
        auto base = static_cast<unsigned short>(vertices.size() / 8);
        for (unsigned i = 0; i < 4; ++i)
            vertices.insert(vertices.end(), {corners[i].x_, corners[i].y_, corners[i].z_, normal.x_, normal.y_,
                normal.z_, uvs[i][0], uvs[i][1]});
        for (unsigned short index : {0, 1, 2, 2, 3, 0})
            indices.push_back(static_cast<unsigned short>(base + index));
    }
}

SharedPtr<Model> CreateBoxModel(Context* context)
{
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    BoxData(vertices, indices);
    SharedPtr<VertexBuffer> vertexBuffer(new VertexBuffer(context));
    vertexBuffer->SetShadowed(true);
    // The size is in vertices, and the mask has to describe the layout BoxData writes: three
    // floats of position, three of normal, two of texture coordinate. The size must be set before
    // the data, as it tells SetData how much to copy.
    vertexBuffer->SetSize(static_cast<unsigned>(vertices.size() / 8), MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vertexBuffer->SetData(vertices.data());
    SharedPtr<IndexBuffer> indexBuffer(new IndexBuffer(context));
    indexBuffer->SetShadowed(true);
    // The false selects 16-bit indices, matching the unsigned short that BoxData fills in.
    indexBuffer->SetSize(static_cast<unsigned>(indices.size()), false);
    indexBuffer->SetData(indices.data());
    SharedPtr<Geometry> geometry(new Geometry(context));
    geometry->SetNumVertexBuffers(1);
    geometry->SetVertexBuffer(0, vertexBuffer);
    geometry->SetIndexBuffer(indexBuffer);
    geometry->SetDrawRange(TRIANGLE_LIST, 0, static_cast<unsigned>(indices.size()));
    SharedPtr<Model> model(new Model(context));
    model->SetVertexBuffers({vertexBuffer});
    model->SetIndexBuffers({indexBuffer});
    model->SetNumGeometries(1);
    model->SetGeometry(0, 0, geometry);
    // The box spans -0.5 to 0.5 on each axis. Culling relies on this value, so it must change
    // along with the size in BoxData.
    model->SetBoundingBox(BoundingBox(-0.5f, 0.5f));
    return model;
}

/// Grid places filling the view of the battle camera.
std::vector<Vector3> GridPlaces(unsigned count)
{
    const float width = 44.0f;
    const float depth = 32.0f;
    // The point where the camera's view axis meets the ground: from a height of 50 at a pitch of
    // 80 degrees that is about 8.8 units ahead. It must follow the camera position and rotation
    // set in RenderBench::Setup.
    const Vector3 center(5.0f, 0.0f, 50.0f / std::tan(80.0f * M_DEGTORAD));
    // Picks columns and rows in roughly the proportions of the area; count must be above zero, as
    // both are divided by. For 100 boxes this gives 12 columns and 9 rows, and the smaller of
    // 44/12 and 32/9 makes the spacing about 3.56, so the grid fits both ways.
    auto columns = static_cast<unsigned>(std::ceil(std::sqrt(count * width / depth)));
    unsigned rows = (count + columns - 1) / columns;
    float spacing = std::min(width / static_cast<float>(columns), depth / static_cast<float>(rows));
    std::vector<Vector3> places;
    for (unsigned i = 0; i < count; ++i)
    {
        // Subtracting half of the last index centers the grid: with 12 columns the factors run
        // from -5.5 to 5.5. The last row may be only partly filled.
        float x = (static_cast<float>(i % columns) - 0.5f * static_cast<float>(columns - 1)) * spacing;
        float z = (static_cast<float>(i / columns) - 0.5f * static_cast<float>(rows - 1)) * spacing;
        places.push_back(center + Vector3(x, 0.0f, z));
    }
    return places;
}

// iOffset changes per instance, the other inputs per vertex. The boxes are only moved, never
// turned or scaled, so the normal needs no transformation.
const char* ANCHOR_VS = R"(#version 330 core
in vec3 iPos;
in vec3 iNormal;
in vec3 iOffset;
uniform mat4 cViewProj;
out vec3 vNormal;
void main()
{
    vNormal = iNormal;
    gl_Position = cViewProj * vec4(iPos + iOffset, 1.0);
}
)";

// Ambient plus diffuse light, with no term for the light's color because the engine's light is
// white. cLightDir points towards the light and must have unit length.
const char* ANCHOR_PS = R"(#version 330 core
in vec3 vNormal;
uniform vec3 cLightDir;
uniform vec4 cColor;
uniform float cAmbient;
out vec4 fragColor;
void main()
{
    float diffuse = max(dot(normalize(vNormal), cLightDir), 0.0);
    fragColor = vec4(cColor.rgb * (cAmbient + diffuse), 1.0);
}
)";

/// The same boxes with OpenGL alone: one vertex array, one instanced draw per material.
class RawBoxes
{
public:
    // Needs the OpenGL context, so the engine must be initialized first. Returns false when a
    // shader does not compile or the program does not link.
    bool Create(const std::vector<Vector3>& places)
    {
        GLuint vs = Compile(GL_VERTEX_SHADER, ANCHOR_VS);
        GLuint ps = Compile(GL_FRAGMENT_SHADER, ANCHOR_PS);
        if (!vs || !ps)
            return false;
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, ps);
        // Attribute locations take effect at linking, so they are bound before it. The vertex
        // array below relies on the numbers 0, 1 and 2.
        glBindAttribLocation(program_, 0, "iPos");
        glBindAttribLocation(program_, 1, "iNormal");
        glBindAttribLocation(program_, 2, "iOffset");
        glLinkProgram(program_);
        // The shaders are attached, so OpenGL only marks them here and frees them together with
        // the program.
        glDeleteShader(vs);
        glDeleteShader(ps);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        viewProjLocation_ = glGetUniformLocation(program_, "cViewProj");
        lightDirLocation_ = glGetUniformLocation(program_, "cLightDir");
        colorLocation_ = glGetUniformLocation(program_, "cColor");
        ambientLocation_ = glGetUniformLocation(program_, "cAmbient");

        std::vector<float> vertices;
        std::vector<unsigned short> indices;
        BoxData(vertices, indices);
        indexCount_ = static_cast<GLsizei>(indices.size());
        // Offsets sorted by material, so that each material's boxes are one range of instances.
        std::vector<float> offsets;
        // Box i gets material i % NUM_MATERIALS, the same rule Setup uses for the engine's models.
        // With 100 boxes, material 3 takes boxes 3, 13, ... 93 and owns 10 instances starting at
        // 30.
        for (unsigned material = 0; material < NUM_MATERIALS; ++material)
        {
            firstInstance_[material] = static_cast<unsigned>(offsets.size() / 3);
            for (unsigned i = material; i < places.size(); i += NUM_MATERIALS)
                offsets.insert(offsets.end(), {places[i].x_, places[i].y_, places[i].z_});
            instanceCount_[material] = static_cast<unsigned>(offsets.size() / 3) - firstInstance_[material];
        }

        // The engine's own vertex array is remembered and bound again at the end, so that the
        // attribute and index buffer settings made here are stored in vao_ alone.
        GLint previousArray = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
            GL_STATIC_DRAW);
        // The stride covers all eight floats of a vertex; the texture coordinates at its end are
        // skipped, as the anchor's shader has no use for them.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glGenBuffers(1, &instanceBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(offsets.size() * sizeof(float)), offsets.data(),
            GL_STATIC_DRAW);
        // Only enabled here: Draw sets this attribute's pointer anew for each material. The
        // divisor of 1 makes it advance once per box instead of once per vertex.
        glEnableVertexAttribArray(2);
        glVertexAttribDivisor(2, 1);
        glGenBuffers(1, &indexBuffer_);
        // The index buffer binding belongs to the bound vertex array, so this must happen while
        // vao_ is bound; Draw then needs no index buffer binding of its own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)),
            indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(static_cast<GLuint>(previousArray));
        return true;
    }

    // Must be called explicitly while the OpenGL context still exists, as the class has no
    // destructor to do it. OpenGL ignores names that are zero.
    void Destroy()
    {
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &instanceBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }

    /// Draws into the window and leaves the state as the engine's cache believes it to be.
    unsigned Draw(const Matrix4& viewProj)
    {
        GLint previousArray = 0;
        GLint previousProgram = 0;
        GLint previousFramebuffer = 0;
        GLint previousArrayBuffer = 0;
        GLint viewport[4];
        GLboolean depthMask = GL_TRUE;
        GLint depthFunc = GL_LEQUAL;
        GLint frontFace = GL_CCW;
        GLint cullFace = GL_BACK;
        // The engine skips state changes that it believes are already in force, so everything
        // changed below is read first and put back at the end. These queries are part of the
        // anchor's timed frame.
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
        glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArrayBuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        const bool depthTest = glIsEnabled(GL_DEPTH_TEST);
        const bool cull = glIsEnabled(GL_CULL_FACE);
        const bool blend = glIsEnabled(GL_BLEND);
        const bool scissor = glIsEnabled(GL_SCISSOR_TEST);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, WIDTH, HEIGHT);
        // Clearing obeys the scissor rectangle and the depth write mask, so both must be set
        // before glClear for the whole window and its depth to be cleared.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        // Matches the winding of BoxData; with the other order the culling would remove the outer
        // faces and show the inner ones.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glClearColor(FOG_COLOR.r_, FOG_COLOR.g_, FOG_COLOR.b_, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        glUseProgram(program_);
        // Matrix4 stores its rows one after another while OpenGL expects columns, hence the
        // transposing GL_TRUE.
        glUniformMatrix4fv(viewProjLocation_, 1, GL_TRUE, viewProj.Data());
        Vector3 toLight = -LIGHT_DIRECTION;
        glUniform3f(lightDirLocation_, toLight.x_, toLight.y_, toLight.z_);
        glUniform1f(ambientLocation_, AMBIENT);
        glBindVertexArray(vao_);
        unsigned draws = 0;
        for (unsigned material = 0; material < NUM_MATERIALS; ++material)
        {
            // With fewer boxes than materials, the last materials have no instances.
            if (!instanceCount_[material])
                continue;
            Color color = MaterialColor(material);
            glUniform4f(colorLocation_, color.r_, color.g_, color.b_, 1.0f);
            // The attribute pointer takes the buffer bound at the time of the call, so the
            // instance buffer must be bound first. Moving the pointer selects where a material's
            // instances start: for material 3 of 100 boxes that is 30 * 3 * 4 = 360 bytes in.
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                reinterpret_cast<void*>(static_cast<size_t>(firstInstance_[material]) * 3 * sizeof(float)));
            glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr,
                static_cast<GLsizei>(instanceCount_[material]));
            ++draws;
        }

        glBindVertexArray(static_cast<GLuint>(previousArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousArrayBuffer));
        glUseProgram(static_cast<GLuint>(previousProgram));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glDepthMask(depthMask);
        glDepthFunc(static_cast<GLenum>(depthFunc));
        glFrontFace(static_cast<GLenum>(frontFace));
        glCullFace(static_cast<GLenum>(cullFace));
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        return draws;
    }

private:
    // Returns the new shader, which the caller must delete, or 0 after printing the compiler's
    // log.
    static GLuint Compile(GLenum type, const char* source)
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled)
        {
            char log[1024]{};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            std::fprintf(stderr, "anchor shader: %s\n", log);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    GLuint program_{};
    GLuint vao_{};
    GLuint vertexBuffer_{};
    GLuint instanceBuffer_{};
    GLuint indexBuffer_{};
    // OpenGL silently ignores a uniform set at location -1, so a uniform the compiler removed
    // causes no error.
    GLint viewProjLocation_{-1};
    GLint lightDirLocation_{-1};
    GLint colorLocation_{-1};
    GLint ambientLocation_{-1};
    GLsizei indexCount_{};
    // Both arrays count whole instances, not floats or bytes.
    unsigned firstInstance_[NUM_MATERIALS]{};
    unsigned instanceCount_[NUM_MATERIALS]{};
};

// The values index VARIANT_NAMES and are the numbers accepted by "variant=V", so all three must
// keep the same order. NUM_VARIANTS has to stay last.
enum BenchVariant
{
    PLAIN,
    SHADOWS,
    SHADOWS_BLOOM_FXAA,
    NUM_VARIANTS
};

const char* VARIANT_NAMES[NUM_VARIANTS] = {"plain", "shadows", "shadows+bloom+fxaa2"};

// The zero frame rate lets the first measured round replace an empty result in main. The anchor
// leaves allocations_ at zero.
struct Result
{
    double fps_{};
    unsigned draws_{};
    double allocations_{};
};

// Holds one scene and its anchor for one box count. Setup comes first, SetVariant before each
// measurement, and TearDown last, while the engine is still running.
class RenderBench
{
public:
    explicit RenderBench(Context* context) : context_(context) {}

    // Builds the engine's scene and then the anchor from the same list of places. Returns false
    // when the forward render path does not load or the anchor cannot be created.
    bool Setup(unsigned count)
    {
        graphics_ = context_->GetSubsystem<Graphics>();
        renderer_ = context_->GetSubsystem<Renderer>();
        cache_ = context_->GetSubsystem<ResourceCache>();
        scene_ = new Scene(context_);
        scene_->CreateComponent<Octree>();
        Zone* zone = scene_->CreateChild("Zone")->CreateComponent<Zone>();
        zone->SetBoundingBox(BoundingBox(-1000.0f, 1000.0f));
        zone->SetAmbientColor(Color(AMBIENT, AMBIENT, AMBIENT));
        zone->SetFogColor(FOG_COLOR);
        // The farthest boxes are about 60 units from the camera, short of where the fog starts, so
        // it does not tint them; the anchor draws no fog.
        zone->SetFogStart(100.0f);
        zone->SetFogEnd(100.0f);

        Node* cameraNode = scene_->CreateChild("Camera");
        cameraNode->SetPosition(Vector3(5.0f, 50.0f, 0.0f));
        cameraNode->SetRotation(Quaternion(80.0f, 0.0f, 0.0f));
        camera_ = cameraNode->CreateComponent<Camera>();
        camera_->SetFarClip(300.0f);
        // RunAnchor takes its projection from this camera too, so the ratio is set explicitly to
        // that of the window.
        camera_->SetAspectRatio(static_cast<float>(WIDTH) / static_cast<float>(HEIGHT));

        Node* lightNode = scene_->CreateChild("Light");
        lightNode->SetDirection(LIGHT_DIRECTION);
        light_ = lightNode->CreateComponent<Light>();
        light_->SetLightType(LIGHT_DIRECTIONAL);
        light_->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        // No highlights, here and in the materials' black specular color, so that the engine is
        // left with the ambient and diffuse light the anchor computes.
        light_->SetSpecularIntensity(0.0f);
        light_->SetShadowBias(BiasParameters(0.00025f, 0.5f, 0.0f));
        // Four split distances make four cascades, the last one ending at the camera's far clip
        // distance.
        light_->SetShadowCascade(CascadeParameters(10.0f, 50.0f, 200.0f, 300.0f, 0.8f, 1.0f));

        box_ = CreateBoxModel(context_);
        Technique* technique = cache_->GetResource<Technique>("Techniques/NoTexture.xml");
        for (unsigned i = 0; i < NUM_MATERIALS; ++i)
        {
            materials_[i] = new Material(context_);
            materials_[i]->SetTechnique(0, technique);
            materials_[i]->SetShaderParameter("MatDiffColor", MaterialColor(i));
            materials_[i]->SetShaderParameter("MatSpecColor", Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
        std::vector<Vector3> places = GridPlaces(count);
        for (unsigned i = 0; i < places.size(); ++i)
        {
            Node* node = scene_->CreateChild("Box");
            node->SetPosition(places[i]);
            auto* model = node->CreateComponent<StaticModel>();
            model->SetModel(box_);
            model->SetMaterial(materials_[i % NUM_MATERIALS]);
            model->SetCastShadows(true);
        }

        plainPath_ = SharedPtr<RenderPath>(new RenderPath());
        if (!plainPath_->Load(cache_->GetResource<XMLFile>("RenderPaths/Forward.xml")))
            return false;
        // A copy, so that the appended effects do not reach plainPath_. The commands run in the
        // order they are added, so FXAA2 smooths the picture that already has its bloom.
        postPath_ = plainPath_->Clone();
        postPath_->Append(cache_->GetResource<XMLFile>("PostProcess/Bloom.xml"));
        postPath_->Append(cache_->GetResource<XMLFile>("PostProcess/FXAA2.xml"));
        viewport_ = new Viewport(context_, scene_, camera_);
        renderer_->SetViewport(0, viewport_);
        return raw_.Create(places);
    }

    // The renderer lets go of the viewport before the viewport and the scene are released, so
    // nothing is left in its slot that refers to them.
    void TearDown()
    {
        raw_.Destroy();
        renderer_->SetViewport(0, nullptr);
        viewport_.Reset();
        scene_.Reset();
    }

    // Switches between variants on the same scene: only the light's shadows and the render path
    // change.
    void SetVariant(BenchVariant variant)
    {
        light_->SetCastShadows(variant != PLAIN);
        viewport_->SetRenderPath(variant == SHADOWS_BLOOM_FXAA ? postPath_.Get() : plainPath_.Get());
    }

    /// Frames for about the given time; frames per second.
    Result RunEngine(Engine* engine, double seconds)
    {
        Result result;
        // One frame outside the measurement takes the one-time work that follows a change of
        // variant, such as preparing shaders.
        engine->RunFrame();
        unsigned frames = 0;
        unsigned long long allocated = 0;
        auto start = Clock::now();
        double elapsed = 0.0;
        // At least three frames are drawn even when they are slower than the time given, so the
        // average does not rest on one frame.
        while (elapsed < seconds || frames < 3)
        {
            // Read right around RunFrame, so that only allocations made during the frame count, on
            // whichever thread they happen.
            unsigned long long before = allocations.load();
            engine->RunFrame();
            allocated += allocations.load() - before;
            ++frames;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        result.fps_ = frames / elapsed;
        // The count of the last frame drawn, not an average; the allocations below are averaged
        // over the frames.
        result.draws_ = renderer_->GetNumBatches();
        result.allocations_ = static_cast<double>(allocated) / frames;
        return result;
    }

    /// Writes what the engine and the anchor show, to compare them by eye.
    void SaveShots(Engine* engine, const String& prefix)
    {
        SharedPtr<Image> image(new Image(context_));
        // The picture has to be taken before EndFrame, because that presents the frame and the
        // back buffer's content is not guaranteed afterwards.
        graphics_->BeginFrame();
        renderer_->Render();
        graphics_->TakeScreenShot(*image);
        graphics_->EndFrame();
        image->SavePNG(prefix + "_engine.png");
        graphics_->BeginFrame();
        raw_.Draw(camera_->GetProjection() * camera_->GetView());
        graphics_->TakeScreenShot(*image);
        graphics_->EndFrame();
        image->SavePNG(prefix + "_anchor.png");
        (void)engine;
    }

    Result RunAnchor(double seconds)
    {
        Result result;
        // Computed once, as the camera does not move.
        Matrix4 viewProj = camera_->GetProjection() * camera_->GetView();
        unsigned frames = 0;
        auto start = Clock::now();
        double elapsed = 0.0;
        while (elapsed < seconds || frames < 3)
        {
            // The same frame calls as the engine uses, so that presenting the window is part of
            // both sides' time.
            graphics_->BeginFrame();
            result.draws_ = raw_.Draw(viewProj);
            graphics_->EndFrame();
            ++frames;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        result.fps_ = frames / elapsed;
        return result;
    }

private:
    Context* context_;
    Graphics* graphics_{};
    Renderer* renderer_{};
    ResourceCache* cache_{};
    SharedPtr<Scene> scene_;
    // The camera and the light belong to nodes of the scene, so these plain pointers are valid
    // only until TearDown releases it.
    Camera* camera_{};
    Light* light_{};
    SharedPtr<Model> box_;
    SharedPtr<Material> materials_[NUM_MATERIALS];
    SharedPtr<RenderPath> plainPath_;
    SharedPtr<RenderPath> postPath_;
    SharedPtr<Viewport> viewport_;
    RawBoxes raw_;
};

}

// Parses the arguments, starts the engine, then builds a bench for each box count and measures its
// variants, printing one row per pair. Returns 1 when the window or a setup fails.
int main(int argc, char** argv)
{
    // "quick" only checks that everything runs; "noinstancing" turns the renderer's instancing off;
    // "shots" saves a picture of each variant from the engine and from the anchor instead of timing;
    // "shadowmap=S" sets the shadow map size (the renderer's default is 1024);
    // "variant=V" and "n=N" run one variant (0 plain, 1 shadows, 2 with post-processing) or one count.
    bool quick = false;
    bool instancing = true;
    bool shots = false;
    // -1 runs all variants, since 0 already means plain. For the two values below, 0 means not
    // given.
    int onlyVariant = -1;
    int shadowMapSize = 0;
    unsigned onlyCount = 0;
    for (int i = 1; i < argc; ++i)
    {
        // The rfind calls with position 0 test only the start of the argument, and the number
        // added to c_str() is the length of that prefix. atoi gives 0 for text that is no number,
        // so "variant=x" selects plain. Unknown arguments are ignored.
        std::string argument = argv[i];
        if (argument == "quick")
            quick = true;
        else if (argument == "noinstancing")
            instancing = false;
        else if (argument == "shots")
            shots = true;
        else if (argument.rfind("variant=", 0) == 0)
            onlyVariant = std::atoi(argument.c_str() + 8);
        else if (argument.rfind("shadowmap=", 0) == 0)
            shadowMapSize = std::atoi(argument.c_str() + 10);
        else if (argument.rfind("n=", 0) == 0)
            onlyCount = static_cast<unsigned>(std::atoi(argument.c_str() + 2));
    }

    // The context is declared before the engine so that it is released after it.
    SharedPtr<Context> context(new Context());
    SharedPtr<Engine> engine(new Engine(context));
    VariantMap parameters;
    parameters[EP_HEADLESS] = false;
    parameters[EP_FULL_SCREEN] = false;
    parameters[EP_WINDOW_WIDTH] = WIDTH;
    parameters[EP_WINDOW_HEIGHT] = HEIGHT;
    parameters[EP_SOUND] = false;
    // Either a wait for the display or the frame limiter would cap the engine's rate and hide the
    // cost of a frame.
    parameters[EP_VSYNC] = false;
    parameters[EP_FRAME_LIMITER] = false;
    parameters[EP_LOG_NAME] = "";
    parameters[EP_RESOURCE_PREFIX_PATHS] = String(SOURCE_DIR) + "/";
    parameters[EP_RESOURCE_PATHS] = "CoreData";
    // Creates the window and the OpenGL context that the anchor draws with as well.
    if (!engine->Initialize(parameters))
    {
        std::fprintf(stderr, "no window: run under Xvfb\n");
        return 1;
    }
    if (Log* log = context->GetSubsystem<Log>())
        log->SetLevel(LOG_WARNING);
    auto* renderer = context->GetSubsystem<Renderer>();
    renderer->SetDynamicInstancing(instancing);
    if (shadowMapSize > 0)
        renderer->SetShadowMapSize(shadowMapSize);

    const double seconds = quick ? 0.05 : 1.0;
    const int rounds = quick ? 1 : 3;
    std::printf("%-6s %-20s %10s %10s %8s %8s %8s %10s\n", "N", "variant", "engine fps", "raw fps", "ratio",
        "draws", "raw draws", "allocs/fr");
    for (unsigned count : {100u, 500u, 2000u})
    {
        // "n=N" picks from this list; another number skips every count and leaves only the heading
        // printed.
        if (onlyCount && count != onlyCount)
            continue;
        RenderBench bench(context);
        if (!bench.Setup(count))
        {
            std::fprintf(stderr, "setup failed\n");
            return 1;
        }
        for (int variant = 0; variant < NUM_VARIANTS; ++variant)
        {
            if (onlyVariant >= 0 && variant != onlyVariant)
                continue;
            bench.SetVariant(static_cast<BenchVariant>(variant));
            if (shots)
            {
                bench.SaveShots(engine, String("render_") + String(count) + "_" + String(variant));
                continue;
            }
            // Alternating rounds, the best of each side: other programs share this machine.
            Result bestEngine;
            Result bestRaw;
            for (int round = 0; round < rounds; ++round)
            {
                Result e = bench.RunEngine(engine, seconds);
                Result r = bench.RunAnchor(seconds);
                // The whole result is taken over, so the draws and allocations in the row come
                // from the same round as the best frame rate.
                if (e.fps_ > bestEngine.fps_)
                    bestEngine = e;
                if (r.fps_ > bestRaw.fps_)
                    bestRaw = r;
            }
            // The ratio is engine over anchor in frames per second, so a value below 1 means that
            // the engine is slower.
            std::printf("%-6u %-20s %10.1f %10.1f %8.2f %8u %8u %10.1f\n", count, VARIANT_NAMES[variant],
                bestEngine.fps_, bestRaw.fps_, bestEngine.fps_ / bestRaw.fps_, bestEngine.draws_, bestRaw.draws_,
                bestEngine.allocations_);
            // Shows each row as soon as it is measured, even when the output goes to a pipe or a
            // file.
            std::fflush(stdout);
        }
        bench.TearDown();
    }
    engine->Exit();
    return 0;
}
