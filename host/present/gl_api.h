/*
 * Declares the OpenGL enum values and function-pointer table that the renderer calls through, so
 * no system GL header is needed. The list DEMO33_GL_FUNCTIONS names each function once. Api
 * expands that list into one null-initialised pointer per function, and Api::load expands it again
 * to fetch each address under "gl" plus its name. A caller has to load the table successfully
 * before calling any member, because members that were never loaded stay null.
 */
#pragma once
// The OpenGL functions the picture's renderer (gl_renderer.h) uses, declared here rather than
// taken from a system header: the same code builds natively, with MinGW for Windows and with em++,
// and every function is looked up at run time through the caller's loader (SDL_GL_GetProcAddress
// in the window, emscripten_webgl_get_proc_address in the page). Only what desktop OpenGL 3.3 core,
// OpenGL ES 3.0 and WebGL 2 all have is used, so one table serves all three.
#include <cstddef>
#include <cstdint>
#include <string>

// Windows' OpenGL entry points use the standard calling convention (which x86-64 ignores).
#if defined(_WIN32)
#define DEMO33_GL_CALL __stdcall
#else
#define DEMO33_GL_CALL
#endif

namespace app::present {

// The caller's loader: the address of a GL function by its name, null when there is none.
using GlGetProc = void* (*)(const char* name);

namespace gl {

using GLenum = std::uint32_t;
using GLbitfield = std::uint32_t;
using GLuint = std::uint32_t;
using GLint = std::int32_t;
using GLsizei = std::int32_t;
using GLfloat = float;
using GLchar = char;
using GLboolean = std::uint8_t;
using GLubyte = std::uint8_t;

// These are the values the OpenGL specification fixes, which makes them the same on desktop GL, ES
// and WebGL. A new constant has to take its value from the specification, since nothing here
// checks it.
inline constexpr GLenum kNoError = 0;
inline constexpr GLenum kTriangles = 0x0004;
inline constexpr GLenum kCullFace = 0x0B44;
inline constexpr GLenum kDepthTest = 0x0B71;
inline constexpr GLenum kStencilTest = 0x0B90;
inline constexpr GLenum kDither = 0x0BD0;
inline constexpr GLenum kBlend = 0x0BE2;
inline constexpr GLenum kScissorTest = 0x0C11;
// Read and set by the renderer's draw around its texture uploads, so that tightly packed rows of
// 1-byte and 3-byte texels are accepted and the caller's setting is then put back.
inline constexpr GLenum kUnpackAlignment = 0x0CF5;
inline constexpr GLenum kPackAlignment = 0x0D05;
// Read once when the renderer is built; resize compares the crt area's width against it before
// choosing the crt look.
inline constexpr GLenum kMaxTextureSize = 0x0D33;
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kUnsignedByte = 0x1401;
inline constexpr GLenum kInt = 0x1404;
inline constexpr GLenum kUnsignedInt = 0x1405;
inline constexpr GLenum kRgba = 0x1908;
inline constexpr GLenum kVendor = 0x1F00;
inline constexpr GLenum kRenderer = 0x1F01;
inline constexpr GLenum kVersion = 0x1F02;
inline constexpr GLenum kNearest = 0x2600;
inline constexpr GLenum kTextureMagFilter = 0x2800;
inline constexpr GLenum kTextureMinFilter = 0x2801;
inline constexpr GLenum kTextureWrapS = 0x2802;
inline constexpr GLenum kTextureWrapT = 0x2803;
inline constexpr GLenum kClampToEdge = 0x812F;
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kTextureMaxLevel = 0x813D;
inline constexpr GLenum kFragmentShader = 0x8B30;
inline constexpr GLenum kVertexShader = 0x8B31;
inline constexpr GLenum kCompileStatus = 0x8B81;
inline constexpr GLenum kLinkStatus = 0x8B82;
inline constexpr GLenum kInfoLogLength = 0x8B84;
// Passing it to Disable on ES or WebGL would be an invalid enum, so the renderer disables it only
// in the Core33 dialect.
inline constexpr GLenum kFramebufferSrgb = 0x8DB9;  // desktop OpenGL only
// Queried so the renderer can put back whatever framebuffer the caller had bound after drawing
// into its own.
inline constexpr GLenum kFramebufferBinding = 0x8CA6;
inline constexpr GLenum kFramebufferComplete = 0x8CD5;
inline constexpr GLenum kColorAttachment0 = 0x8CE0;
inline constexpr GLenum kFramebuffer = 0x8D40;
// The integer internal formats have to be uploaded with the matching *_INTEGER formats below.
// makeTexture derives the pixel type from the internal format: 32-bit unsigned, 32-bit signed, or
// bytes.
inline constexpr GLenum kR8ui = 0x8232;
inline constexpr GLenum kRgba32ui = 0x8D70;
inline constexpr GLenum kRgba8ui = 0x8D7C;
inline constexpr GLenum kRgba32i = 0x8D82;
inline constexpr GLenum kRgb8ui = 0x8D7D;
inline constexpr GLenum kRedInteger = 0x8D94;
inline constexpr GLenum kRgbInteger = 0x8D98;
inline constexpr GLenum kRgbaInteger = 0x8D99;
// A bitfield for Clear, not an enum, so it has its own type.
inline constexpr GLbitfield kColorBufferBit = 0x00004000;

// Every function of the table: X(return type, name without "gl", parameter list).
#define DEMO33_GL_FUNCTIONS(X)                                                                                       \
    X(void, ActiveTexture, (GLenum texture))                                                                         \
    X(void, AttachShader, (GLuint program, GLuint shader))                                                           \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer))                                                    \
    X(void, BindTexture, (GLenum target, GLuint texture))                                                            \
    X(void, BindVertexArray, (GLuint array))                                                                         \
    X(GLenum, CheckFramebufferStatus, (GLenum target))                                                               \
    X(void, Clear, (GLbitfield mask))                                                                                \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                                   \
    X(void, CompileShader, (GLuint shader))                                                                          \
    X(GLuint, CreateProgram, ())                                                                                     \
    X(GLuint, CreateShader, (GLenum type))                                                                           \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                                             \
    X(void, DeleteProgram, (GLuint program))                                                                         \
    X(void, DeleteShader, (GLuint shader))                                                                           \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                                     \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                                   \
    X(void, Disable, (GLenum cap))                                                                                   \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                                   \
    X(void, Finish, ())                                                                                              \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers))                                                     \
    X(void, GenTextures, (GLsizei n, GLuint * textures))                                                             \
    X(void, GenVertexArrays, (GLsizei n, GLuint * arrays))                                                           \
    X(GLenum, GetError, ())                                                                                          \
    X(void, GetIntegerv, (GLenum pname, GLint * data))                                                               \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params))                                            \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                  \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params))                                              \
    X(const GLubyte*, GetString, (GLenum name))                                                                      \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                                               \
    X(void, LinkProgram, (GLuint program))                                                                           \
    X(void, PixelStorei, (GLenum pname, GLint param))                                                                \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)) \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))          \
    X(void, TexImage2D,                                                                                              \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, \
       GLenum type, const void* pixels))                                                                             \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                                               \
    X(void, TexSubImage2D,                                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,       \
       GLenum type, const void* pixels))                                                                             \
    X(void, Uniform1f, (GLint location, GLfloat v0))                                                                 \
    X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat* value))                                       \
    X(void, Uniform1i, (GLint location, GLint v0))                                                                   \
    X(void, Uniform2i, (GLint location, GLint v0, GLint v1))                                                         \
    X(void, Uniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3))                                     \
    X(void, UseProgram, (GLuint program))                                                                            \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// The table, one pointer a function, named as GL names it less the "gl" (api.Viewport(...)).
struct Api {
// Each use yields one member pointer with GL's calling convention. For example, X(void, Viewport,
// (GLint x, ...)) becomes void(DEMO33_GL_CALL* Viewport)(GLint x, ...) = nullptr.
#define DEMO33_GL_MEMBER(ret, name, params) ret(DEMO33_GL_CALL* name) params = nullptr;
    // Members follow the list's order. load fetches them in that same order and returns at the
    // first missing name, so the functions after it stay null.
    DEMO33_GL_FUNCTIONS(DEMO33_GL_MEMBER)
#undef DEMO33_GL_MEMBER

    // Fills the table through `getProc`. False, and the first missing function's name in
    // `missing` ("glViewport"), when the loader lacks one.
    bool load(GlGetProc getProc, std::string& missing);
};

}  // namespace gl
}  // namespace app::present
