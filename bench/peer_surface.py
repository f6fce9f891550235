#!/usr/bin/python3
"""The peer a user would write for the surface of constant |ψ|² that encloses a probability P:
numpy/scipy evaluating the exact |ψ|² of one eigenstate (R_nl from scipy's Laguerre polynomials,
Y_lm from scipy's spherical harmonics) on a uniform grid of 256³ points over a cube that holds the
state, the threshold found from the sorted voxels (the densest voxels summed until they hold P of
the grid's sum), then scikit-image's marching_cubes at that level. Prints the triangles and the
separate pieces (shells) of its mesh, the stretches inside along a ray from the nucleus through the
largest lobe of |Y_lm|² (n - l when every radial lobe is kept apart), the threshold, and the median
wall time over the runs.

  /usr/bin/python3 bench/peer_surface.py N L M P [RUNS]"""
import sys, time, math
import numpy as np
from scipy.special import eval_genlaguerre, gammaln, sph_harm
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components
from scipy.ndimage import map_coordinates
from skimage.measure import marching_cubes

GRID = 256

def radial(n, l, r):
    rho = 2.0 * r / n
    lognorm = 0.5 * (3 * math.log(2.0 / n) + gammaln(n - l) - math.log(2 * n) - gammaln(n + l + 1))
    return np.exp(lognorm - rho / 2) * rho**l * eval_genlaguerre(n - l - 1, 2 * l + 1, rho)

def density_grid(n, l, m, half):
    """|ψ|² on the grid, a slab of z at a time so that the temporaries stay small."""
    axis = np.linspace(-half, half, GRID)
    x, y = np.meshgrid(axis, axis, indexing="ij")
    grid = np.empty((GRID, GRID, GRID))
    for k, z in enumerate(axis):
        r = np.sqrt(x * x + y * y + z * z)
        theta = np.arccos(np.clip(z / np.where(r > 0, r, 1), -1, 1))
        phi = np.arctan2(y, x)
        grid[:, :, k] = np.abs(radial(n, l, r) * sph_harm(m, l, phi, theta)) ** 2
    return grid, axis[1] - axis[0]

def surface(n, l, m, p):
    # The cube reaches past the classical turning point 2n², where the density has fallen away.
    half = 2.0 * n * n + 10.0 * n + 10
    grid, step = density_grid(n, l, m, half)
    ordered = np.sort(grid, axis=None)[::-1]
    held = np.cumsum(ordered)
    level = ordered[np.searchsorted(held, p * held[-1])]
    verts, faces, _, _ = marching_cubes(grid, level=level, spacing=(step, step, step))
    return verts, faces, level, grid, half, step

def radial_shells(l, m, grid, half, step, level):
    """The stretches above the level along the ray, the grid read as marching cubes reads it
    (linearly between its points), in steps of a tenth of a cell."""
    thetas = np.linspace(1e-3, math.pi - 1e-3, 20001)
    theta = thetas[np.argmax(np.abs(sph_harm(m, l, 0.0, thetas)) ** 2)]
    direction = np.array([math.sin(theta) * math.cos(0.0123), math.sin(theta) * math.sin(0.0123),
                          math.cos(theta)])
    r = np.arange(0, half, step / 10)
    points = (r[None, :] * direction[:, None] + half) / step
    above = map_coordinates(grid, points, order=1) > level
    return int(np.count_nonzero(above[1:] & ~above[:-1]) + above[0])

def shells(verts, faces):
    edges = np.concatenate([faces[:, [0, 1]], faces[:, [1, 2]], faces[:, [2, 0]]])
    count = len(verts)
    graph = coo_matrix((np.ones(len(edges)), (edges[:, 0], edges[:, 1])), shape=(count, count))
    return connected_components(graph, directed=False)[0]

if __name__ == "__main__":
    n, l, m, p = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        verts, faces, level, grid, half, step = surface(n, l, m, p)
        times.append(time.perf_counter() - t)
    times.sort()
    print(f"triangles {len(faces)} shells {shells(verts, faces)} "
          f"radial_shells {radial_shells(l, m, grid, half, step, level)} threshold {level:.6g} "
          f"median_ms {times[len(times) // 2]*1e3:.1f} min_ms {times[0]*1e3:.1f}")
