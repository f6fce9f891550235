#!/usr/bin/python3
"""The peer a user would write for an animation of a superposition in time: numpy/scipy evaluating
the complex psi of four terms (R_nl from scipy's Laguerre polynomials, Y_lm from scipy's spherical
harmonics, Condon-Shortley phase) at every pixel of the figure's square of 640 x 480 (453 x 453
pixels) on the xy plane, radius 50, for each of 120 frames over the slowest beat:
psi(t) = sum c_k psi_k exp(-i E_k t), |psi|^2, one range over all frames, the colour classes, and
Pillow writing the looping GIF of 640 x 480 with the program's palette (Pillow stores only the
rectangle that changed). No legend. Each frame's psi is computed afresh, as bench/peer_plane.py
computes a picture; with "turned" each term's psi_k is computed once and the frames only turn and
add them, as a user who knows the trick would. Prints the median wall time of the whole over
several runs.

  /usr/bin/python3 bench/peer_animate.py [turned] [OUTPUT.gif]"""
import io, sys, time, math
import numpy as np
from scipy.special import eval_genlaguerre, gammaln, sph_harm
from PIL import Image

# The program's picture palette (colour 0 black, classes 1 to 13, texts), as 0xRRGGBB.
PALETTE = [0x000000, 0x55AAAA, 0x000055, 0x0000AA, 0x0000FF, 0x0055FF, 0x00AAFF, 0x00FFFF,
           0x00FFAA, 0xFFFFAA, 0xFFAA55, 0xFF5500, 0xAA0000, 0x550000, 0xFFFF55, 0xFFFFFF]

def radial(n, l, r):
    rho = 2.0 * r / n
    lognorm = 0.5 * (3 * math.log(2.0 / n) + gammaln(n - l) - math.log(2 * n) - gammaln(n + l + 1))
    return np.exp(lognorm - rho / 2) * rho**l * eval_genlaguerre(n - l - 1, 2 * l + 1, rho)

def term_values(terms, radius, side=453):
    a = -radius + np.arange(side) * (2 * radius / (side - 1))
    x, y = np.meshgrid(a, -a)
    r = np.hypot(x, y)
    theta = np.full(r.shape, np.pi / 2)
    phi = np.arctan2(y, x)
    return [c * radial(n, l, r) * sph_harm(m, l, phi, theta) for c, n, l, m in terms]

def animation(terms, radius, turned, frames=120, width=640, height=480):
    psis = term_values(terms, radius) if turned else None
    energies = [-0.5 / n**2 for _, n, _, _ in terms]
    ns = sorted({n for _, n, _, _ in terms})
    beat = min(abs(0.5 / a**2 - 0.5 / b**2) for a in ns for b in ns if a < b)
    period = 2 * math.pi / beat
    densities = []
    for k in range(frames):
        t = k * period / frames
        values = psis if turned else term_values(terms, radius)
        psi = sum(p * complex(math.cos(e * t), -math.sin(e * t)) for p, e in zip(values, energies))
        densities.append(psi.real**2 + psi.imag**2)
    fmax = max(d.max() for d in densities) * 1.02
    w = fmax / 12
    palette = [c >> s & 0xFF for c in PALETTE for s in (16, 8, 0)]
    images = []
    side = densities[0].shape[0]
    top = (height - side) // 2
    for d in densities:
        cls = np.rint(d / w) + 1
        cls[(cls < 0) | (cls > 13)] = 0
        canvas = np.zeros((height, width), np.uint8)
        canvas[top:top + side, :side] = cls.astype(np.uint8)
        image = Image.fromarray(canvas, "P")
        image.putpalette(palette)
        images.append(image)
    out = io.BytesIO()
    images[0].save(out, "GIF", save_all=True, append_images=images[1:], loop=0, duration=50)
    return out.getvalue()

if __name__ == '__main__':
    terms = [(0.5, 50, 0, 0), (0.5, 4, 2, 0), (0.5, 3, 1, 1), (0.5, 2, 1, -1)]
    args = sys.argv[1:]
    turned = bool(args) and args[0] == "turned"
    if turned: args = args[1:]
    times = []
    for _ in range(3):
        t = time.perf_counter()
        gif = animation(terms, 50.0, turned)
        times.append(time.perf_counter() - t)
    if args:
        with open(args[0], "wb") as f:
            f.write(gif)
    times.sort()
    print(f"bytes {len(gif)} median_ms {times[1]*1e3:.2f} min_ms {times[0]*1e3:.2f}")
