# The camera calibration program: the focal-plane transform, the lens distortion and the
# pose of a planar grid target in every image, from a homography per image as the start and
# one joint Levenberg-Marquardt refinement of all parameters.


class FocalPlaneTransform(object):
    """Distorted normalised point (x, y) to pixel: (f1.x + f3.y + f4, f2.y + f5)."""

    def __init__(self, model):
        if model not in ("32", "22", "12"):
            raise CamCalError("Unknown focal model F" + str(model))
        self.model = model
        self.f = _np.zeros(5)

    def setPhysParam(self, f, a, s, u0, v0):
        self.f = _np.array([f, f / a, -s * f / a, u0, v0], dtype=float)
        if self.model == "12":
            self.f[1] = self.f[0]

    def getPhysParam(self):
        f1, f2, f3, f4, f5 = self.f
        return (float(f1), float(f1 / f2), float(-f3 / f2), float(f4), float(f5))

    def matrix(self):
        return _np.array([[self.f[0], 0.0], [self.f[2], self.f[1]]])

    def __call__(self, x):
        x = _np.asarray(x, dtype=float)
        return x @ self.matrix() + self.f[3:5]

    def inv(self, u):
        u = _np.asarray(u, dtype=float)
        y = (u[..., 1] - self.f[4]) / self.f[1]
        x = (u[..., 0] - self.f[2] * y - self.f[3]) / self.f[0]
        return _np.stack([x, y], axis=-1)

    def index(self):
        return {"32": [0, 1, 2, 3, 4], "22": [0, 1, 3, 4], "12": [0, 3, 4]}[self.model]

    def count(self):
        return len(self.index())

    def params(self):
        return self.f[self.index()].copy()

    def setParams(self, v):
        self.f[self.index()] = v
        if self.model == "12":
            self.f[1] = self.f[0]

    def paramDerivative(self, x):
        """Rows: optimised parameters; per point the derivative of (u, v)."""
        n = x.shape[0]
        one, zero = _np.ones(n), _np.zeros(n)
        rows = {0: _np.stack([x[:, 0], zero], 1), 1: _np.stack([zero, x[:, 1]], 1),
                2: _np.stack([x[:, 1], zero], 1), 3: _np.stack([one, zero], 1), 4: _np.stack([zero, one], 1)}
        if self.model == "12":
            rows[0] = _np.stack([x[:, 0], x[:, 1]], 1)
        return [rows[i] for i in self.index()]


class Distortion(object):
    def __init__(self, model):
        if model not in ("32", "22", "30", "20", "1"):
            raise CamCalError("Unknown distortion model D" + str(model))
        self.model = model
        self.d = _np.zeros(5)
        self.tol = 0.001

    def index(self):
        return {"32": [0, 1, 2, 3, 4], "22": [0, 1, 3, 4], "30": [0, 1, 2], "20": [0, 1], "1": [0]}[self.model]

    def count(self):
        return len(self.index())

    def params(self):
        return self.d[self.index()].copy()

    def setParams(self, v):
        self.d[:] = 0
        self.d[self.index()] = v

    def _t(self, r2):
        d1, d2, d3 = self.d[0:3]
        return 1 + r2 * (d1 + r2 * (d2 + r2 * d3))

    def __call__(self, q):
        q = _np.asarray(q, dtype=float)
        u, v = q[..., 0], q[..., 1]
        r2 = u * u + v * v
        if self.model == "1":
            s = _np.sqrt(1 - 4 * self.d[0] * r2)
            return q * (2 / (1 + s))[..., None]
        d4, d5 = self.d[3], self.d[4]
        t = self._t(r2)
        return _np.stack([t * u + 2 * d4 * u * v + d5 * (r2 + 2 * u * u),
                          t * v + 2 * d5 * u * v + d4 * (r2 + 2 * v * v)], axis=-1)

    def pointDerivative(self, q):
        """Per point J with dD = dq.J."""
        u, v = q[:, 0], q[:, 1]
        r2 = u * u + v * v
        J = _np.zeros((q.shape[0], 2, 2))
        if self.model == "1":
            d1 = self.d[0]
            s = _np.sqrt(1 - 4 * d1 * r2)
            g = 2 / (1 + s)
            dg = (8 * d1 / (s * (1 + s) ** 2))[:, None] * q
            for i in range(2):
                for j in range(2):
                    J[:, i, j] = (g if i == j else 0) + q[:, j] * dg[:, i]
            return J
        d1, d2, d3, d4, d5 = self.d
        t = self._t(r2)
        tp = d1 + 2 * d2 * r2 + 3 * d3 * r2 * r2
        J[:, 0, 0] = t + 2 * u * u * tp + 2 * d4 * v + 6 * d5 * u
        J[:, 1, 0] = 2 * u * v * tp + 2 * d4 * u + 2 * d5 * v
        J[:, 0, 1] = 2 * u * v * tp + 2 * d5 * v + 2 * d4 * u
        J[:, 1, 1] = t + 2 * v * v * tp + 2 * d5 * u + 6 * d4 * v
        return J

    def paramDerivative(self, q):
        u, v = q[:, 0], q[:, 1]
        r2 = u * u + v * v
        if self.model == "1":
            s = _np.sqrt(1 - 4 * self.d[0] * r2)
            return [q * (4 * r2 / (s * (1 + s) ** 2))[:, None]]
        rows = [q * r2[:, None], q * (r2 * r2)[:, None], q * (r2 ** 3)[:, None],
                _np.stack([2 * u * v, r2 + 2 * v * v], 1), _np.stack([r2 + 2 * u * u, 2 * u * v], 1)]
        return [rows[i] for i in self.index()]

    def _radial(self, qt, steps=None):
        qt = _np.atleast_2d(_np.asarray(qt, dtype=float))
        rt = _np.sqrt(_np.sum(qt * qt, axis=1))
        r = rt.copy()
        d1, d2, d3 = self.d[0:3]
        for it in range(200 if steps is None else steps):
            r2 = r * r
            t = self._t(r2)
            dr = (t * r - rt) / (r2 * (2 * d1 + r2 * (4 * d2 + 6 * d3 * r2)) + t)
            r = r - dr
            if steps is None and _np.all(_np.abs(dr) < self.tol):
                break
        scale = _np.where(rt > 0, r / _np.where(rt > 0, rt, 1), 1.0)
        return qt * scale[:, None]

    def inv(self, qt):
        qt = _np.asarray(qt, dtype=float)
        shape = qt.shape
        qt = _np.atleast_2d(qt).reshape(-1, 2)
        if self.model == "1":
            out = qt / (1 + self.d[0] * _np.sum(qt * qt, axis=1))[:, None]
        elif self.model in ("30", "20"):
            out = self._radial(qt)
        else:
            q = self._radial(qt, 1)
            for it in range(200):
                J = self.pointDerivative(q)
                step = _np.einsum('ni,nij->nj', self(q) - qt, _np.linalg.inv(J))
                q = q - step
                if _np.all(_np.abs(step) <= self.tol):
                    break
            out = q
        return out.reshape(shape)


class MonoCamMultiPoseCalib(object):
    def __init__(self, p, q, qi, model, w, h):
        self.p = _np.array(p, dtype=float).reshape(-1, 2)
        self.q = [_np.array(x, dtype=float).reshape(-1, 2) for x in q]
        self.qi = [_np.array(x, dtype=float).astype(int).ravel() for x in qi]
        _finite(self.p, w, h, *self.q)
        if len(self.q) != len(self.qi):
            raise ValueError("Each image needs its point indices")
        for qk, ik in zip(self.q, self.qi):
            if len(qk) != len(ik):
                raise ValueError("Each observed point needs the index of its grid point")
            if len(ik) and (ik.min() < 0 or ik.max() >= len(self.p)):
                raise ValueError("A point index lies outside the grid")
        model = str(model)
        if "D" not in model or not model.startswith("F"):
            raise CamCalError("Unknown model " + model)
        fm, dm = model.split("D", 1)
        self.nImages = len(self.q)
        self.nPoints = len(self.p)
        self.nObserved = sum(len(x) for x in self.q)
        self.imSize = _np.array([w, h], dtype=float)
        self.imCenter = self.imSize / 2
        self.F = FocalPlaneTransform(fm[1:])
        self.D = Distortion(dm)
        self.estimate_faMt()
        self.a = [_np.zeros(3) for i in range(self.nImages)]
        self.pr = [_np.hstack([self.p[ik], _np.zeros((len(ik), 1))]) @ M for ik, M in zip(self.qi, self.M)]

    @staticmethod
    def _near(x, y):
        return abs(x - y) < 1000000 * _np.finfo(float).eps * abs(x)

    def decomp33Init(self, A):
        c = _np.array([[0, 0, 1], [1, 0, 1], [-1, 0, 1], [0, 1, 1], [0, -1, 1]], dtype=float)
        h = c @ _np.linalg.inv(A)
        x = h[:, :2] / h[:, 2:3]
        e = x[1:] - x[0]
        r1, r2, s1, s2 = [float(_np.linalg.norm(v)) for v in e]
        d = float(e[0] @ e[2])
        sing = 2 * int(self._near(s1, s2)) + int(self._near(r1, r2))
        return sing, (r1, r2, s1, s2, d)

    def decomp33Final(self, A, sing, lengths, a=None, f=None):
        r1, r2, s1, s2, d = lengths
        if sing == 0:
            z0 = 2 * _np.sqrt(abs(d * r2 * s2 / ((s1 - s2) * (r1 - r2))))
            cosA = z0 * (r1 - r2) / (2 * r1 * r2)
            sinA = _np.sqrt(max(0.0, 1 - cosA * cosA))
            cosB = z0 * (s1 - s2) / (2 * s1 * s2)
            sinB = _np.sqrt(max(0.0, 1 - cosB * cosB))
            f = (z0 + r1 * cosA) / (r1 * sinA)
            a = f * s1 * sinB / (z0 + s1 * cosB)
        elif sing == 1:
            if a is None:
                raise CamCalError("Object plane is parallel to image x-axis. Need to know a.")
            sinB = a * r1 * (s1 + s2) / (2 * s1 * s2)
            cosB = _np.sqrt(max(0.0, 1 - sinB * sinB))
            if s1 < s2:
                cosB = -cosB
            z0 = 2 * cosB * s1 * s2 / (s1 - s2)
            f = z0 / r1
        elif sing == 2:
            if a is None:
                raise CamCalError("Object plane is parallel to image y-axis. Need to know a.")
            sinA = s1 * (r1 + r2) / (2 * a * r1 * r2)
            cosA = _np.sqrt(max(0.0, 1 - sinA * sinA))
            if r1 < r2:
                cosA = -cosA
            z0 = 2 * cosA * r1 * r2 / (r1 - r2)
            f = a * z0 / s1
        else:
            if a is None or f is None:
                raise CamCalError("Object plane is parallel to image plane. Need to know a and f.")
        MT = A @ _np.diag([1.0, a, f])
        w = (_np.linalg.norm(MT[0]) + _np.linalg.norm(MT[1])) / 2
        MT = MT / w
        M = unitaryM23(MT[0], MT[1], True)
        return f, a, M, MT[2].copy()

    def estimate_faMt(self):
        homographies = []
        for qk, ik in zip(self.q, self.qi):
            A, e, r = DLT(self.p[ik], qk - self.imCenter)
            sing, lengths = self.decomp33Init(A)
            homographies.append((A, sing, lengths))
        found = [self.decomp33Final(A, s, l)[0:2] for A, s, l in homographies if s == 0]
        if not found:
            raise CamCalError("No image shows the target tilted against both image axes: focal length unknown.")
        found.sort()
        f, a = found[len(found) // 2]
        found += [(self.decomp33Final(A, s, l, a)[0], a) for A, s, l in homographies if s in (1, 2)]
        found.sort()
        f = found[len(found) // 2][0]
        self.M, self.t = [], []
        for A, s, l in homographies:
            ff, aa, M, t = self.decomp33Final(A, 3, l, a, f)
            self.M.append(M)
            self.t.append(t)
        self.F.setPhysParam(f, a, 0.0, self.imCenter[0], self.imCenter[1])
        self.rms = None

    def _unpack(self, x):
        nf, nd = self.F.count(), self.D.count()
        self.F.setParams(x[0:nf])
        self.D.setParams(x[nf:nf + nd])
        for i in range(self.nImages):
            k = nf + nd + 6 * i
            self.a[i] = x[k:k + 3].copy()
            self.t[i] = x[k + 3:k + 6].copy()

    def _pack(self):
        parts = [self.F.params(), self.D.params()]
        for a, t in zip(self.a, self.t):
            parts += [a, t]
        return _np.concatenate(parts)

    def residuals(self, x=None):
        if x is not None:
            self._unpack(x)
        out = []
        for i in range(self.nImages):
            c = self.pr[i] @ fastRot(self.a[i]) + self.t[i]
            out.append((self.F(self.D(proj(c))) - self.q[i]).flatten())
        return _np.concatenate(out)

    def jacobian(self, x):
        self._unpack(x)
        nf, nd = self.F.count(), self.D.count()
        J = _np.zeros((nf + nd + 6 * self.nImages, 2 * self.nObserved))
        Fm = self.F.matrix()
        col = 0
        for i in range(self.nImages):
            n = len(self.qi[i])
            cols = slice(col, col + 2 * n)
            c = self.pr[i] @ fastRot(self.a[i]) + self.t[i]
            qu = proj(c)
            qd = self.D(qu)
            for k, row in enumerate(self.F.paramDerivative(qd)):
                J[k, cols] = row.flatten()
            for k, row in enumerate(self.D.paramDerivative(qu)):
                J[nf + k, cols] = (row @ Fm).flatten()
            C = _np.einsum('nij,njk->nik', dPdp(c), self.D.pointDerivative(qu) @ Fm)
            base = nf + nd + 6 * i
            for k, dr in enumerate((dRot0, dRot1, dRot2)):
                J[base + k, cols] = _np.einsum('ni,nij->nj', dr(self.pr[i], self.a[i]), C).flatten()
            for k in range(3):
                J[base + 3 + k, cols] = C[:, k, :].flatten()
            col += 2 * n
        return J

    def optimize(self, verbose=True):
        x0 = self._pack()
        r0 = self.residuals(x0)
        if verbose:
            print("Initial rms", _np.sqrt(_np.mean(r0 * r0)))
            print("METHOD: plain leastsq")
        x, cov, info, mesg, ier = _opt.leastsq(self.residuals, x0, Dfun=self.jacobian, col_deriv=1,
                                               full_output=1, factor=1, maxfev=40)
        self._unpack(x)
        r = self.residuals()
        self.rms = float(_np.sqrt(_np.mean(r * r)))
        for i in range(self.nImages):
            self.M[i] = self.M[i] @ fastRot(self.a[i])
            self.pr[i] = _np.hstack([self.p[self.qi[i]], _np.zeros((len(self.qi[i]), 1))]) @ self.M[i]
            self.a[i] = _np.zeros(3)
        step = self.D(self.F.inv(self.F.f[3:5] + _np.array([1.0, 1.0])))
        self.D.tol = 0.01 * float(_np.min(_np.abs(step)))
        if verbose:
            with _np.printoptions(threshold=10000, precision=4, suppress=True, edgeitems=10, linewidth=160):
                print("Function evaluations:", info["nfev"])
                print("Jacobian evaluations:", info.get("njev", 0))
                print("F", self.F.params())
                print("D", self.D.params())
                for i in range(self.nImages):
                    print("Pos", i, _np.degrees(_np.array(_eulerOf(self.M[i]))), self.t[i])
                print("Final rms", self.rms)

    def residualVectors(self):
        out = []
        for i in range(self.nImages):
            c = _np.hstack([self.p[self.qi[i]], _np.zeros((len(self.qi[i]), 1))]) @ self.M[i] + self.t[i]
            out.append(self.F(self.D(proj(c))) - self.q[i])
        return out

    def distortionVectors(self, gridSize):
        r0, r1 = self.imSize
        n0 = int(gridSize * r0 / min(r0, r1))
        n1 = int(gridSize * r1 / min(r0, r1))
        g0, g1 = _np.meshgrid(_np.linspace(0, r0, n0), _np.linspace(0, r1, n1))
        q = _np.stack([g0.ravel(), g1.ravel()], axis=1)
        return q, self.F(self.D.inv(self.F.inv(q))) - q


def _eulerOf(M):
    """Angles a with M = fastRot(a) for a rotation (shown in the console only)."""
    a2 = -_np.arcsin(_np.clip(M[0, 2], -1, 1))
    return (_np.arctan2(M[1, 2], M[2, 2]), a2, _np.arctan2(M[0, 1], M[0, 0]))


def createMonoCamCal():
    class interface(object):
        def TessarinCalibrate3D(self, p, q, qi, model, w, h):
            cal = MonoCamMultiPoseCalib(p, q, qi, model, w, h)
            cal.optimize(True)
            return cal
    return interface()
