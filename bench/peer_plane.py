#!/usr/bin/python3
"""The peer a user would write for a picture of any plane: numpy/scipy evaluating the complex ψ of
four terms (R_nl from scipy's Laguerre polynomials, Y_lm from scipy's spherical harmonics, both in
the Condon-Shortley phase) at every pixel of the picture square of 640 x 480 (421 x 426 pixels) on
the oblique plane with the normal (1, 1, 1) at 2 a0 from the nucleus, radius 50, +z drawn upward;
then the colour classes of |ψ|², or the phase colour (hue from arg ψ, brightness from |ψ|²). No
drawing. Prints the median wall time of the computation over several runs.

  /usr/bin/python3 bench/peer_plane.py [phase]"""
import sys, time, math
import numpy as np
from scipy.special import eval_genlaguerre, gammaln, sph_harm

def radial(n, l, r):
    rho = 2.0 * r / n
    lognorm = 0.5 * (3 * math.log(2.0 / n) + gammaln(n - l) - math.log(2 * n) - gammaln(n + l + 1))
    return np.exp(lognorm - rho / 2) * rho**l * eval_genlaguerre(n - l - 1, 2 * l + 1, rho)

def frame(normal, offset):
    n = np.asarray(normal, float) / np.linalg.norm(normal)
    up = np.array([0.0, 0.0, 1.0]) - n[2] * n
    up /= np.linalg.norm(up)
    right = np.cross(up, n)
    return offset * n, right, up

def psi_on_plane(terms, radius, columns=421, rows=426):
    centre, right, up = frame((1, 1, 1), 2.0)
    a = -radius + np.arange(columns) * (2 * radius / (columns - 1))
    b = -radius + np.arange(rows) * (2 * radius / (rows - 1))
    A, B = np.meshgrid(a, b)
    x = centre[0] + A * right[0] - B * up[0]
    y = centre[1] + A * right[1] - B * up[1]
    z = centre[2] + A * right[2] - B * up[2]
    r = np.sqrt(x * x + y * y + z * z)
    theta = np.arccos(np.clip(z / np.where(r > 0, r, 1), -1, 1))
    phi = np.arctan2(y, x)
    psi = np.zeros(r.shape, complex)
    for c, n, l, m in terms:
        psi += c * radial(n, l, r) * sph_harm(m, l, phi, theta)
    return psi

def classes(v):
    fmin, fmax = min(0.0, v.min()) * 1.02, max(0.0, v.max()) * 1.02
    w = (fmax - fmin) / 12
    cls = np.rint((v - fmin) / w) + 1
    cls[(cls < 0) | (cls > 13)] = 0
    return cls.astype(np.uint8)

def phase_colour(psi):
    abs2 = np.abs(psi) ** 2
    v = abs2 / (abs2.max() * 1.02)
    h = np.mod(np.angle(psi), 2 * np.pi) * (3 / np.pi)
    red = np.clip(np.abs(h - 3) - 1, 0, 1)
    green = np.clip(2 - np.abs(h - 2), 0, 1)
    blue = np.clip(2 - np.abs(h - 4), 0, 1)
    channel = lambda c: np.rint(255 * c * v).astype(np.uint32)
    return channel(red) << 16 | channel(green) << 8 | channel(blue)

if __name__ == '__main__':
    terms = [(0.5, 50, 0, 0), (0.5, 4, 2, 0), (0.5, 3, 1, 1), (0.5, 2, 1, -1)]
    phase = len(sys.argv) > 1 and sys.argv[1] == 'phase'
    times = []
    for _ in range(7):
        t = time.perf_counter()
        psi = psi_on_plane(terms, 50.0)
        img = phase_colour(psi) if phase else classes(np.abs(psi) ** 2)
        times.append(time.perf_counter() - t)
    times.sort()
    print(f"pixels {img.size} median_ms {times[3]*1e3:.2f} min_ms {times[0]*1e3:.2f}")
